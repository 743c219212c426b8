// The game program dovex: the real host (terminal, sound card, files of the current folder)
// handed to the game.

#include "common/program.h"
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
  return qv::run_on_real_host(
      "dovex", options, [](qv::Host& host) { return qv::run_main(host, "dovex", qv::run_game); });
}
