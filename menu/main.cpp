// The menu program dovpick: the real host (terminal, sound card, files of the current folder)
// handed to the menu.

#include "common/program.h"
#include "menu/menu.h"
#include "platform/program_options.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  qv::ProgramOptions options;
  const qv::ProgramDescription description{
      .name = "dovpick",
      .summary =
          "The menu of Quendravolik, an arithmetic drill for young children: choose\n"
          "addition, subtraction or mixed problems, and the game (dovex) starts.\n"
          "\n"
          "Files: empties and writes the mode file mix.dat in the current folder, where\n"
          "the game also finds its 17 tune files. Starts dovex from the folder that\n"
          "holds dovpick.\n"};
  if (const auto exit_code = qv::read_program_options(argc, argv, description, options)) {
    return *exit_code;
  }
  return qv::run_on_real_host("dovpick", options, [](qv::Host& host) {
    return qv::run_main(host, "dovpick", [](qv::Runtime& runtime) { qv::run_menu(runtime); });
  });
}
