#pragma once

// The game on the headless world: a Runtime and a Game made by the test, set up the way
// start-up leaves them, so that single operations can be driven with scripted keys; and the
// files the whole program needs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/mode_file.h"
#include "game/game.h"
#include "tests/scenarios/scenario_host.h"

namespace qv::scenario {

// A short tune that stands in for every reward tune.
inline constexpr const char* STAND_IN_TUNE = "MFT200L16O4CDE\r\n";

// The pitches the game's own sounds are made of.
inline constexpr int CLIMB_TONE_HZ = 3520;
inline constexpr int HARSH_TONE_HZ = 90;

// Writes the mode file with `play_mode` and every tune file with the stand-in tune.
inline void write_program_files(const World& world, std::string_view mode_line) {
  world.write_file(MODE_FILE_NAME, mode_line);
  for (std::string_view name : TUNE_FILES) world.write_file(name, STAND_IN_TUNE);
}

// How often `frequency_hz` was started by the sound player.
inline int tones_of(const HeadlessToneLog& log, int frequency_hz) {
  int count = 0;
  for (const PlayedTone& tone : log.tones()) count += tone.frequency_hz == frequency_hz ? 1 : 0;
  return count;
}

// A Game on a Runtime of the test's own, with no error handler installed.
struct GameFixture : ::testing::Test {
  World world;
  std::unique_ptr<Runtime> runtime = world.make_runtime("dovex");
  std::unique_ptr<Game> game = std::make_unique<Game>(Game{*runtime, {}});
  GameState& state = game->state;
  TextConsole& console = runtime->console;

  // The console and the state as start-up leaves them just before the first problem: help
  // pages and the playfield drawn, soft keys set, tunes named. `play_mode` is one of the
  // menu's kinds.
  void set_up_game_page(float play_mode) {
    set_up_game_screen(*game);
    state.play_mode = play_mode;
    set_mode_label(state);
    clear_game_page(*game);
    draw_help_pages(*game);
    console.select_pages(PAGE_GAME, PAGE_GAME);
    set_tunes_and_soft_keys(*game);
    draw_playfield(*game);
  }

  const PageCells& game_page() const { return console.page(PAGE_GAME); }

  // The digit key of the right answer, and one of a wrong answer.
  KeyPress right_key() const {
    return character_key(static_cast<char>('0' + static_cast<int>(state.right_answer)));
  }
  KeyPress wrong_key() const {
    return character_key(static_cast<char>('0' + (static_cast<int>(state.right_answer) + 1) % 10));
  }

  // Lets `time` pass and brings the record of the tones played up to date.
  void let_sound_play(Nanoseconds time = seconds(2)) {
    world.clock.advance(time);
    runtime->sound.notes_waiting();
  }

  // Runs await_answer with the keys scripted so far; nothing when it waits for a key that the
  // script does not have.
  std::optional<Next> answer() {
    try {
      return await_answer(*game);
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    }
  }
};

}  // namespace qv::scenario
