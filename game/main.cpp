// The game program dovex: the real host (terminal, sound card, files of the current folder)
// handed to the game.

#include <memory>
#include <stdexcept>
#include <utility>

#include "game/game.h"
#include "platform/program_options.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  qv::ProgramOptions options;
  const qv::ProgramDescription description{
      .name = "dovex",
      .summary =
          "The game of Quendravolik, an arithmetic drill for young children: a ladder of\n"
          "ten rungs, one problem on each, answered with one digit. F1 shows help, F2\n"
          "returns to the menu (dovpick), Esc ends the game.\n"
          "\n"
          "Files: reads the mode file mix.dat and the 17 tune files from the current\n"
          "folder; writes nothing. Starts dovpick from the folder that holds dovex.\n"};
  if (const auto exit_code = qv::read_program_options(argc, argv, description, options)) {
    return *exit_code;
  }
  std::unique_ptr<qv::RealHost> real_host;
  try {
    real_host = std::make_unique<qv::RealHost>(options);
  } catch (const std::runtime_error& failure) {
    qv::print_error("dovex", failure.what());
    return 1;
  }
  const int exit_code = qv::run_main(real_host->host(), "dovex", qv::run_game);
  // A program asked by a signal to end has run its shutdown path: with the terminal given back
  // it ends as that signal would, so that the shell sees why.
  return qv::end_process(std::move(real_host), exit_code);
}
