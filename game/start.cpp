// The start-up of the game program: screen, error handler, first tune, mode file, title page,
// the pages drawn out of sight, the soft keys, and then the loop of the game's operations.

#include <memory>
#include <optional>
#include <string>

#include "common/glyphs.h"
#include "common/mode_file.h"
#include "common/progress_record.h"
#include "game/game.h"

namespace qv {
namespace {

// The label shown beside the ladder for each problem kind.
struct ModeLabel {
  float play_mode;
  float mixed_play;
  const char* label;
};

constexpr ModeLabel MODE_LABELS[] = {
    {MODE_MIXED, 1, "ADD/SUB"},
    {MODE_SUB, 0, "  SUB"},
    {MODE_ADD, 0, "  ADD"},
};

// Runs the operation `next` names and returns the one it continues in.
Next run_operation(Game& game, Next next) {
  switch (next) {
    case Next::PoseProblem:
      return pose_problem(game);
    case Next::AwaitAnswer:
      return await_answer(game);
    case Next::ResetLadder:
      return reset_ladder(game);
    case Next::PlayReward:
      return play_reward(game);
  }
  return Next::PoseProblem;
}

}  // namespace

void set_mode_label(GameState& state) {
  if (state.play_mode == MODE_STOP) {
    state.mixed_play = 0;
    state.mode_label.clear();
    return;
  }
  bool known = false;
  for (const ModeLabel& mode : MODE_LABELS) known = known || state.play_mode == mode.play_mode;
  if (!known) state.play_mode = MODE_MIXED;
  for (const ModeLabel& mode : MODE_LABELS) {
    if (state.play_mode == mode.play_mode) {
      state.mixed_play = mode.mixed_play;
      state.mode_label = mode.label;
    }
  }
}

void draw_title_page(Game& game) {
  TextConsole& console = game.console();
  const std::string bar = repeat_char(24, FULL_BLOCK);
  console.set_color(RED, BLACK);
  for (const int row : {6, 8, 10}) {
    console.locate(row, 9);
    console.print_text(bar, LineEnd::Yes);
  }
  print_at(console, 7, 9, GREEN, RED, "      QUENDRAVOLIK      ", LineEnd::Yes);
  print_at(console, 9, 9, BRIGHT_WHITE, RED, " addition & subtraction ", LineEnd::Yes);
  console.set_color(WHITE, BLACK);
}

void set_tunes_and_soft_keys(Game& game) {
  TextConsole& console = game.console();
  game.state.fall_tune = "MBT255MLL64O5CC#DD#EFF#GG#AA#B";
  game.state.climb_tune = "L64T200N70";
  for (int key = 1; key <= 10; ++key) console.set_soft_key(key, "");
  console.set_soft_key(1, std::string(1, SOFTKEY_HELP));
  console.set_soft_key(2, std::string(1, SOFTKEY_MENU));
  console.set_soft_key(10, std::string(1, SOFTKEY_EXIT));
}

void set_up_game_screen(Game& game) {
  TextConsole& console = game.console();
  console.select_pages(PAGE_GAME, PAGE_GAME);
  console.set_width(SCREEN_COLUMNS);
  game.state.box_color = GREEN;
}

void clear_game_page(Game& game) {
  TextConsole& console = game.console();
  console.select_pages(PAGE_GAME, PAGE_TITLE);
  console.set_color(WHITE, BLACK);
  console.clear_screen();
  console.set_key_line(KeyLine::Off);
  console.locate(std::nullopt, std::nullopt, 0);
}

void start_game(Game& game) {
  TextConsole& console = game.console();
  GameState& state = game.state;

  set_up_game_screen(game);
  game.trap().set_error_handler([&game] { handle_game_error(game); });
  show_please_wait(game.runtime);
  load_reward_tune(game);
  state.play_mode = read_mode_file(game.runtime);

  console.select_pages(PAGE_TITLE, PAGE_TITLE);
  console.set_color(WHITE, BLACK);
  console.locate(std::nullopt, std::nullopt, 0);
  console.clear_screen();
  console.set_key_line(KeyLine::Off);
  set_mode_label(state);
  draw_title_page(game);
  console.pause_seconds(1);

  clear_game_page(game);
  seed_from_clock(game);
  draw_help_pages(game);
  console.select_pages(PAGE_GAME, PAGE_TITLE);
  console.pause_seconds(3);

  set_tunes_and_soft_keys(game);
  draw_playfield(game);

  // The operations continue in one another; running them here, one after the other, keeps the
  // stack flat however many problems are played. Only leaving the game ends the loop.
  Next next = pose_problem(game);
  for (;;) next = run_operation(game, next);
}

void run_game(Runtime& runtime) {
  // The state holds the 500 tune items: it lives on the heap, not on the stack.
  auto game = std::make_unique<Game>(Game{runtime, {}});
  // The record goes through the host's own files: it never brings the screen up to date early
  // and never raises an error.
  std::optional<ProgressRecord> record;
  if (runtime.host.keep_progress == KeepProgress::Yes) {
    record.emplace(runtime.host.files, runtime.host.clock);
  }
  game->listeners = {runtime.host.play_listener, record ? &*record : nullptr};
  start_game(*game);
}

}  // namespace qv
