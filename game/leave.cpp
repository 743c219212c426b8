// The two ways out of the game: F2 back to the menu program, Esc to the operating system.

#include "common/mode_file.h"
#include "common/program_names.h"
#include "game/game.h"

namespace qv {

namespace {

// The program line of the start of the menu program, a step under the error trap.
constexpr int LINE_START_MENU = 910;

}  // namespace

void return_to_menu(Game& game) {
  show_please_wait(game.runtime);
  // A missing menu program is retried after every key; a start that the handler gives up
  // leaves nothing to go back to, so the game ends instead.
  game.trap().run_step(LINE_START_MENU, [&] { game.trap().run_program(MENU_PROGRAM); });
  quit_game(game);
}

void quit_game(Game& game) {
  game.console().set_color(WHITE, BLACK);
  game.console().clear_screen();
  game.trap().end_program();
}

}  // namespace qv
