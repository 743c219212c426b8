// The second program of the hand-over test, run in a real terminal. It shows the number of its
// arguments ("ARGC <n>", the program's own name counted), whether it came up with a descriptor
// of the first program's "first.out" still open, and every key it reads ("KEYS ..."), until "q"
// ends it; and what it was told of the sound card and where its standard error goes.

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "tests/e2e/handover_program.h"

namespace {

using handover::print_at;

// What the descriptors this process was started with, beyond the standard three, refer to.
struct InheritedFiles {
  int count = 0;
  bool first_out = false;
};

InheritedFiles inherited_files() {
  InheritedFiles inherited;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return inherited;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const int descriptor = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || descriptor <= 2 || descriptor == own) continue;
    ++inherited.count;
    std::array<char, 4096> target{};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
    if (length > 0 &&
        std::string(target.data(), static_cast<std::size_t>(length)).ends_with("/first.out")) {
      inherited.first_out = true;
    }
  }
  closedir(folder);
  return inherited;
}

}  // namespace

int main(int argc, char**) {
  // Taken before the host opens anything of its own.
  const InheritedFiles inherited = inherited_files();
  const char* sound_card = std::getenv(qv::SOUND_CARD_VARIABLE);
  const bool errors_on_terminal = isatty(STDERR_FILENO) == 1;

  return handover::run_on_real_host("handover_second", "hosecond", [&](qv::Runtime& runtime) {
    qv::TextConsole& console = runtime.console;
    console.set_width(40);
    console.set_color(14, 2);
    console.clear_screen();
    print_at(console, 1, "SECOND PROGRAM");
    print_at(console, 3, "ARGC " + std::to_string(argc));
    print_at(console, 4,
             std::string("FIRST.OUT ") + (inherited.first_out ? "STILL OPEN" : "NOT INHERITED"));
    print_at(console, 5, "OTHER FILES " + std::to_string(inherited.count));
    print_at(console, 9, std::string("SOUND CARD ") + (sound_card ? sound_card : "UNTOLD"));
    print_at(console, 10,
             std::string("ERRORS ") + (errors_on_terminal ? "ON THE TERMINAL" : "ELSEWHERE"));
    std::string keys;
    print_at(console, 7, "KEYS ");
    for (;;) {
      const std::string key = console.next_key();
      if (key == "q") runtime.trap.end_program();
      keys += key;
      print_at(console, 7, "KEYS " + keys);
    }
  });
}
