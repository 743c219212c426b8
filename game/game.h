#pragma once

// The operations of the game program. Those that continue in another operation return the
// Next one; start_game runs them in a loop. The others return to their caller.

#include "game/game_state.h"

namespace qv {

// Start-up: the whole fixed sequence, then the loop of operations until the player leaves
// (which throws ProgramExit).
void start_game(Game& game);
// The game program's body: a game on `runtime`, started.
void run_game(Runtime& runtime);
// Page 0 drawn and shown on the 40-column screen; the answer boxes green.
void set_up_game_screen(Game& game);
// Sets `mixed_play` and `mode_label` from `play_mode`. A value that is none of the known kinds
// (and not MODE_STOP) cannot be played as it stands, so it is taken as mixed play.
void set_mode_label(GameState& state);
void draw_title_page(Game& game);
// Blanks the game page out of sight (the title page stays shown), with the key line off and
// the cursor hidden.
void clear_game_page(Game& game);
// The start-up's strings of the fall and climb tunes, and the characters of F1, F2 and F10.
void set_tunes_and_soft_keys(Game& game);

// The playfield.
void draw_playfield(Game& game);
void draw_first_box(Game& game);
void draw_joined_box(Game& game);

// Random draws: the game re-seeds the generator from the time of day before its draws.
void seed_from_clock(Game& game);
// A whole number 0 .. count - 1 from one draw of the generator: INT(u * count).
float draw_below(Game& game, float count);

// Problems.
Next pose_problem(Game& game);
void make_addition(Game& game);
void make_subtraction(Game& game);

// Answers and climbing.
Next await_answer(Game& game);
Next reset_ladder(Game& game);

// Score.
void update_score(Game& game);

// Reward tunes.
void load_reward_tune(Game& game);
void play_reward_tune(Game& game);
void show_working_notice(Game& game);
void erase_working_notice(Game& game);
Next play_reward(Game& game);

// Help pages.
void draw_help_pages(Game& game);
void show_help(Game& game);

// Error recovery: the handler start_game installs.
void handle_game_error(Game& game);

// Leaving: F2 (the notice, then the menu program) and Esc.
[[noreturn]] void return_to_menu(Game& game);
[[noreturn]] void quit_game(Game& game);

}  // namespace qv
