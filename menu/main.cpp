// The menu program dovpick: the real host (terminal, sound card, files of the current folder)
// handed to the menu.

#include <memory>
#include <stdexcept>
#include <utility>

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
  std::unique_ptr<qv::RealHost> real_host;
  try {
    real_host = std::make_unique<qv::RealHost>(options);
  } catch (const std::runtime_error& failure) {
    qv::print_error("dovpick", failure.what());
    return 1;
  }
  const int exit_code = qv::run_main(real_host->host(), "dovpick",
                                     [](qv::Runtime& runtime) { qv::run_menu(runtime); });
  // A program asked by a signal to end has run its shutdown path: with the terminal given back
  // it ends as that signal would, so that the shell sees why.
  return qv::end_process(std::move(real_host), exit_code);
}
