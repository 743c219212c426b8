// The reward for a right answer on the top rung: one of 17 tunes, read from its own tune file,
// played to its end; a new answer-box colour; the next tune loaded while "Working!" blinks.

#include <array>
#include <cassert>
#include <string>
#include <string_view>
#include <utility>

#include "common/numbers.h"
#include "game/game.h"

namespace qv {

namespace {

constexpr int TUNE_COUNT = static_cast<int>(TUNE_FILES.size());

// The loaded tune's file stays open under this number until the next reward.
constexpr int TUNE_FILE = 1;

// Program lines of the statements that run as steps under the error trap.
constexpr int LINE_OPEN_TUNE = 810;
constexpr int LINE_READ_TUNE_ITEM = 820;
constexpr int LINE_TEST_TUNE_END = 830;
constexpr int LINE_CLOSE_TUNE = 840;
constexpr int LINE_PLAY_ARTICULATION = 850;
constexpr int LINE_PLAY_TUNE_ITEM = 860;
constexpr int LINE_CLOSE_ALL_FILES = 870;

// Where the "Working!" notice stands on the game page.
constexpr int NOTICE_ROW = 17;
constexpr int NOTICE_COLUMN = 30;

// Opens the file of tune `number` as file 1 and reads its items into the table, at most
// MAX_TUNE_ITEMS of them. Returns false when the file yields no item at all; a step given up
// part-way keeps the items read before it.
bool read_tune_file(Game& game, int number) {
  GameState& state = game.state;
  ErrorTrap& trap = game.trap();
  SeqFiles& files = game.files();
  const std::string_view name = TUNE_FILES[number - 1];

  if (trap.run_step(LINE_OPEN_TUNE, [&] { files.open_file(name, TUNE_FILE, FILE_INPUT); }) ==
      StepOutcome::GivenUp) {
    return false;
  }
  bool at_end = false;
  do {
    std::string item;
    if (trap.run_step(LINE_READ_TUNE_ITEM, [&] { item = files.read_string_item(TUNE_FILE); }) ==
        StepOutcome::GivenUp) {
      break;
    }
    ++state.tune_item_count;
    state.tune_items[state.tune_item_count] = std::move(item);
    // The table holds no more; the rest of a longer file is left unread.
    if (state.tune_item_count == MAX_TUNE_ITEMS) break;
    if (trap.run_step(LINE_TEST_TUNE_END, [&] { at_end = files.at_end(TUNE_FILE); }) ==
        StepOutcome::GivenUp) {
      break;
    }
  } while (!at_end);
  return state.tune_item_count > 0;
}

}  // namespace

void load_reward_tune(Game& game) {
  game.state.tune_item_count = 0;
  seed_from_clock(game);
  const int first = static_cast<int>(draw_below(game, TUNE_COUNT)) + 1;
  assert(first >= 1 && first <= TUNE_COUNT);
  // A file that yields no item (empty, or an item that cannot be read) gives way to the next
  // tune number; when none of them yields anything the reward goes on without music.
  for (int tried = 0; tried < TUNE_COUNT; ++tried) {
    const int number = (first - 1 + tried) % TUNE_COUNT + 1;
    if (read_tune_file(game, number)) return;
    game.trap().run_step(LINE_CLOSE_TUNE, [&] { game.files().close_file(TUNE_FILE); });
  }
}

void play_reward_tune(Game& game) {
  GameState& state = game.state;
  SpeakerSound& sound = game.sound();
  ErrorTrap& trap = game.trap();
  trap.run_step(LINE_PLAY_ARTICULATION, [&] { sound.play("MN"); });
  for (int index = 1; index <= state.tune_item_count; ++index) {
    // An item that cannot be played ends the tune; its notes queued so far still sound.
    if (trap.run_step(LINE_PLAY_TUNE_ITEM, [&] { sound.play(state.tune_items[index]); }) ==
        StepOutcome::GivenUp) {
      break;
    }
  }
  state.tune_item_count = 0;
  // The game goes on once the last note has started; it may still be sounding.
  sound.wait_until_none_waiting();
}

void show_working_notice(Game& game) {
  TextConsole& console = game.console();
  console.set_color(BLINKING + RED, BLACK);
  console.locate(NOTICE_ROW, NOTICE_COLUMN);
  console.print_text("Working!", LineEnd::No);
}

void erase_working_notice(Game& game) {
  TextConsole& console = game.console();
  console.set_color(WHITE, BLACK);
  console.locate(NOTICE_ROW, NOTICE_COLUMN);
  console.print_text(repeat_char(9, ' '), LineEnd::Yes);
}

Next play_reward(Game& game) {
  game.tell_listeners([](PlayListener& listener) { listener.reward_started(); });
  play_reward_tune(game);
  seed_from_clock(game);
  game.state.box_color = draw_below(game, 15) + 1;
  game.trap().run_step(LINE_CLOSE_ALL_FILES, [&] { game.files().close_all_files(); });
  show_working_notice(game);
  game.tell_listeners([](PlayListener& listener) { listener.working_notice_shown(); });
  load_reward_tune(game);
  game.console().pause_seconds(1);
  erase_working_notice(game);
  game.state.skip_score = 1;
  return Next::ResetLadder;
}

}  // namespace qv
