// Stands in for SDL's library where the sound card looks for it (on LD_LIBRARY_PATH): loading
// it holds the card's first look for the device until the test lets it go. It leaves the file
// "looking.<n>" (the first n not taken: the programs of one chain share one process id) in the
// folder QV_HELD_LOOK_FOLDER names, then waits until the FIFO "gate" there has had a writer. It has
// none of SDL's calls: once let go, the card finds no device.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void hold_the_look() {
  const char* folder = std::getenv("QV_HELD_LOOK_FOLDER");
  if (folder == nullptr) return;
  for (int look = 1; look < 100; ++look) {
    const std::string looking = std::string(folder) + "/looking." + std::to_string(look);
    const int marker = open(looking.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (marker >= 0) {
      close(marker);
      break;
    }
  }
  const std::string gate = std::string(folder) + "/gate";
  const int reader = open(gate.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return;
  char byte = 0;
  while (read(reader, &byte, 1) > 0) {
  }
  close(reader);
}

}  // namespace
