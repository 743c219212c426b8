// The reward's own operations on a game set up as start-up leaves it: choosing and loading a
// tune, playing it, and the sequence between the top-rung answer and the new climb.

#include <set>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/scenarios/game_scenario.h"

namespace qv::scenario {
namespace {

constexpr int BLANK_WHITE = 7;

// A game with its error handler installed, on the game page.
class GameReward : public GameFixture {
 protected:
  void SetUp() override {
    runtime->trap.set_error_handler([this] { handle_game_error(*game); });
    set_up_game_page(MODE_ADD);
  }

  void write_tunes(std::string_view text) const {
    for (std::string_view name : TUNE_FILES) world.write_file(name, text);
  }

  // Lets whatever is queued play out, then returns what the player started.
  std::vector<PlayedTone> played_out() {
    world.clock.advance(seconds(120));
    runtime->sound.notes_waiting();
    return world.tones.tones();
  }

  // Scripts `count` presses of a key without meaning, a second apart from a second from now.
  void press_keys(int count) {
    for (int index = 1; index <= count; ++index) {
      world.press_after(seconds(index), character_key('x'));
    }
  }

  bool file_one_open() {
    try {
      runtime->files.at_end(1);
      return true;
    } catch (const ServiceError&) {
      return false;
    }
  }

  // The current virtual time in note-clock periods.
  double now_in_periods() { return static_cast<double>(world.clock.now().count()) * 582.6 / 1e9; }
};

// The lines of a tune file of `count` legato notes, each its own item.
std::vector<std::string> note_items(int count) {
  std::vector<std::string> items;
  for (int index = 1; index <= count; ++index) {
    items.push_back("MLT255L64N" + std::to_string(1 + index % 84));
  }
  return items;
}

std::string file_of_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(GameRewardTuneChoice, EveryTuneNumberFromOneToSeventeenOpensTheFileOfItsNumber) {
  // Given tune files that say their own number, started at many times of day: the tune loaded
  // is the one that floor(17 u) + 1 names, u drawn right after seeding from the clock.
  std::set<int> seen;
  for (int hundredths = 0; hundredths < 360000 && seen.size() < 17; hundredths += 3217) {
    World world;
    world.clock.set_time_of_day(
        {9, hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100});
    for (int number = 1; number <= 17; ++number) {
      world.write_file(TUNE_FILES[number - 1], "N" + std::to_string(number) + "\r\n");
    }
    std::unique_ptr<Runtime> runtime = world.make_runtime("dovex");
    Game game{*runtime, {}};

    RandomGenerator expected;
    expected.seed_random(clock_seconds(world.clock));
    const int number = static_cast<int>(floor_of(17 * expected.random_fraction())) + 1;
    SCOPED_TRACE("tune " + std::to_string(number));

    load_reward_tune(game);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 17);
    EXPECT_EQ(game.state.tune_item_count, 1);
    EXPECT_EQ(game.state.tune_items[1], "N" + std::to_string(number));
    seen.insert(number);
  }
  EXPECT_EQ(seen.size(), 17U);
}

TEST_F(GameReward, LoadedTuneKeepsItsFileOpenAsFileOne) {
  write_tunes("MFT120L4O4C\r\nDE\r\n");
  load_reward_tune(*game);
  EXPECT_EQ(state.tune_item_count, 2);
  EXPECT_EQ(state.tune_items[1], "MFT120L4O4C");
  EXPECT_EQ(state.tune_items[2], "DE");
  EXPECT_TRUE(runtime->files.at_end(1));
  try {
    runtime->files.open_file(MODE_FILE_NAME, 1, FILE_INPUT);
    ADD_FAILURE() << "file number 1 was free";
  } catch (const ServiceError& error) {
    EXPECT_EQ(error.number(), ERROR_FILE_ALREADY_OPEN);
  }
}

TEST_F(GameReward, OneItemTunePlaysNormalArticulationThenItsItem) {
  // Legato left over from earlier play would sound the note whole; "MN" comes first.
  runtime->sound.play("ML");
  write_tunes("C\r\n");
  load_reward_tune(*game);
  world.tones.clear();

  play_reward_tune(*game);
  EXPECT_EQ(state.tune_item_count, 0);
  const std::vector<PlayedTone> tones = played_out();
  ASSERT_EQ(tones.size(), 2U);
  // C of octave 4 at tempo 120, a quarter: 7/8 of 300 periods sound, the rest is silent.
  EXPECT_EQ(tones[0].frequency_hz, 1047);
  EXPECT_EQ(tones[0].periods, 262);
  EXPECT_EQ(tones[1].frequency_hz, 0);
  EXPECT_EQ(tones[1].periods, 37);
}

TEST_F(GameReward, LongTuneFilesLoadAtMostFiveHundredItemsAndPlayAllTheyLoaded) {
  struct Case {
    int items_in_file;
    int items_loaded;
  };
  for (const Case& test : {Case{500, 500}, Case{501, 500}, Case{620, 500}}) {
    SCOPED_TRACE(std::to_string(test.items_in_file) + " items in the file");
    runtime->files.close_all_files();
    const std::vector<std::string> items = note_items(test.items_in_file);
    write_tunes(file_of_lines(items));
    load_reward_tune(*game);
    ASSERT_EQ(state.tune_item_count, test.items_loaded);
    for (int index = 1; index <= test.items_loaded; ++index) {
      ASSERT_EQ(state.tune_items[index], items[index - 1]) << "item " << index;
    }

    world.tones.clear();
    play_reward_tune(*game);
    EXPECT_EQ(static_cast<int>(played_out().size()), test.items_loaded);
    EXPECT_EQ(state.tune_item_count, 0);
  }
}

TEST_F(GameReward, TuneEndsWithNoNoteWaitingWhileItsLastNoteStillSounds) {
  // A background tune queues everything at once; the wait ends as its last note starts.
  write_tunes("MBMLT120L8O2\r\nCDE\r\nFGAB\r\n");
  load_reward_tune(*game);
  world.tones.clear();
  play_reward_tune(*game);

  EXPECT_EQ(runtime->sound.notes_waiting(), 0);
  EXPECT_EQ(state.tune_item_count, 0);
  const std::vector<PlayedTone>& tones = world.tones.tones();
  ASSERT_EQ(tones.size(), 7U);
  const PlayedTone& last = tones.back();
  EXPECT_EQ(last.frequency_hz, 494);  // B of octave 2
  EXPECT_GE(now_in_periods() + 1e-6, static_cast<double>(last.start_period));
  EXPECT_LT(now_in_periods(), static_cast<double>(last.start_period + 1));
}

TEST_F(GameReward, RewardChoosesABoxColourLoadsTheNextTuneAndErasesItsNotice) {
  write_tunes("MFT255L64O3C\r\n");
  load_reward_tune(*game);
  std::set<float> colours;
  for (int reward = 1; reward <= 40; ++reward) {
    SCOPED_TRACE("reward " + std::to_string(reward));
    state.skip_score = 0;
    const Nanoseconds before = world.clock.now();
    ASSERT_EQ(play_reward(*game), Next::ResetLadder);

    EXPECT_EQ(state.skip_score, 1);
    EXPECT_EQ(state.box_color, floor_of(state.box_color));
    EXPECT_GE(state.box_color, 1);
    EXPECT_LE(state.box_color, 15);
    colours.insert(state.box_color);
    EXPECT_EQ(state.tune_item_count, 1);
    EXPECT_TRUE(file_one_open());
    EXPECT_EQ(text_at(game_page(), 17, 30, 9), "         ");
    for (int column = 30; column <= 38; ++column) {
      EXPECT_EQ(attribute_at(game_page(), 17, column), BLANK_WHITE) << "column " << column;
    }
    // The one-second pause is 18 ticks of 18.2 a second, after a note of 12 ms.
    EXPECT_GE(world.clock.now() - before, Nanoseconds(static_cast<long long>(18 / 18.2 * 1e9)));
  }
  EXPECT_GT(colours.size(), 1U);
}

TEST_F(GameReward, KeyDuringThePauseEndsItAndStaysForTheAnswerLoop) {
  write_tunes("MFT255L64O3C\r\n");
  load_reward_tune(*game);
  world.press_after(milliseconds(300), character_key('7'));
  const Nanoseconds before = world.clock.now();
  ASSERT_EQ(play_reward(*game), Next::ResetLadder);
  EXPECT_EQ(world.clock.now() - before, milliseconds(300));
  EXPECT_EQ(console.read_key(), "7");
}

TEST_F(GameReward, MissingNextTuneFileShowsTheErrorPageWhileWorkingStandsOnTheGamePage) {
  write_tunes("MFT255L64O3C\r\n");
  load_reward_tune(*game);
  for (std::string_view name : TUNE_FILES) world.remove_file(name);

  EXPECT_THROW(play_reward(*game), ScriptExhausted);
  EXPECT_EQ(console.shown_page(), PAGE_ERROR);
  EXPECT_EQ(text_at(console.page(PAGE_ERROR), 1, 1, 15), "File Not Found.");
  EXPECT_EQ(text_at(game_page(), 17, 30, 8), "Working!");
  EXPECT_EQ(attribute_at(game_page(), 17, 30), 4 | 128);
}

TEST_F(GameReward, EmptyTuneFilesGiveWayToTheNextTuneNumber) {
  // Every file but the one of tune 15 is empty; whichever tune is drawn, the load moves on
  // from number to number (17 wraps to 1) until it finds one that holds an item.
  for (std::string_view name : TUNE_FILES) world.write_file(name, "");
  world.write_file("london", "N15\r\n");
  press_keys(17);
  load_reward_tune(*game);
  EXPECT_EQ(state.tune_item_count, 1);
  EXPECT_EQ(state.tune_items[1], "N15");
  EXPECT_TRUE(file_one_open());
  EXPECT_EQ(console.shown_page(), PAGE_GAME);
}

TEST_F(GameReward, WithNoTuneToLoadTheRewardGoesOnWithoutMusic) {
  for (std::string_view name : TUNE_FILES) world.write_file(name, "");
  press_keys(17);
  load_reward_tune(*game);
  EXPECT_EQ(state.tune_item_count, 0);
  EXPECT_FALSE(file_one_open());

  // The reward itself: no tune, the next load fails the same way, and the climb goes on.
  press_keys(17);
  world.tones.clear();
  ASSERT_EQ(play_reward(*game), Next::ResetLadder);
  EXPECT_TRUE(played_out().empty());
  EXPECT_EQ(state.skip_score, 1);
  EXPECT_EQ(text_at(game_page(), 17, 30, 9), "         ");
  EXPECT_EQ(console.shown_page(), PAGE_GAME);
}

TEST_F(GameReward, ItemThatCannotBePlayedEndsTheTuneAndTheRewardGoesOn) {
  write_tunes("MFT120L4O4C\r\nQ\r\nD\r\n");
  load_reward_tune(*game);
  ASSERT_EQ(state.tune_item_count, 3);
  world.tones.clear();
  press_keys(1);
  ASSERT_EQ(play_reward(*game), Next::ResetLadder);

  EXPECT_EQ(tones_of(world.tones, 1047), 1);  // C
  EXPECT_EQ(tones_of(world.tones, 1175), 0);  // D, after the bad item, is never played
  EXPECT_EQ(console.shown_page(), PAGE_GAME);
  EXPECT_EQ(state.tune_item_count, 3);  // the next tune, loaded from the same kind of file
  EXPECT_TRUE(world.keys.script_empty());
}

}  // namespace
}  // namespace qv::scenario
