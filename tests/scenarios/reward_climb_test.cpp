// The reward in the whole game: a climb of ten right answers, the tune, "Working!" while the
// next tune is loaded, and the new climb; and what happens when the next tune cannot be had.

#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/dovex_run.h"
#include "tests/scenarios/game_scenario.h"

namespace qv::scenario {
namespace {

constexpr int BLINKING_RED = 4 | 128;
constexpr double PERIODS_PER_SECOND = 582.6;

// A background tune of legato notes in octave 2, so that the wait for the empty queue matters
// and each note is one entry: C 262, D 294, E 330, G 392 Hz.
constexpr std::string_view BACKGROUND_TUNE = "MBMLT120L8O2CDEG\r\n";
constexpr int TUNE_C_HZ = 262;
constexpr int TUNE_D_HZ = 294;
constexpr int TUNE_E_HZ = 330;
constexpr int TUNE_G_HZ = 392;

void prepare_folder(DovexRun& run) {
  write_program_files(run.world, "2\r\n");
}

double seconds_of(Nanoseconds time) {
  return static_cast<double>(time.count()) / 1e9;
}

// When things appeared on the screen while the game ran.
struct ScreenTimes {
  std::optional<Nanoseconds> working_shown;
  int working_attribute = 0;
  std::optional<Nanoseconds> working_gone;
  std::optional<Nanoseconds> error_page_shown;
};

class GameRewardClimb : public ::testing::Test {
 protected:
  // The ten right answers of the first climb are the same for every test: the problems depend
  // only on the clock and the keys, not on what the tune files hold.
  static void SetUpTestSuite() { climb_ = new KeyScript(climb_script(prepare_folder, 10)); }
  static void TearDownTestSuite() {
    delete climb_;
    climb_ = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(climb_->size(), 10U);
    prepare_folder(run);
    run.screen = &screen;
    screen.on_change = [this](const PageCells& shown) {
      const Nanoseconds now = run.world.clock.now();
      const std::string notice = text_at(shown, 17, 30, 8);
      if (!times.working_shown && notice == "Working!") {
        times.working_shown = now;
        times.working_attribute = attribute_at(shown, 17, 30);
      }
      if (times.working_shown && !times.working_gone && notice == "        ") {
        times.working_gone = now;
      }
      if (!times.error_page_shown && text_at(shown, 1, 1, 15) == "File Not Found.") {
        times.error_page_shown = now;
      }
    };
    run.files.before_open = [this](std::string_view name) {
      for (std::string_view tune : TUNE_FILES) {
        if (name == tune) tune_opens.push_back(run.world.clock.now());
      }
    };
  }

  // The time of the right answer on the top rung.
  Nanoseconds top_answer_at() const { return climb_->back().at; }

  // Runs the climb with `after` scripted behind it.
  void run_climb(const KeyScript& after = {}) {
    run.script(*climb_);
    run.script(after);
    run.run();
  }

  // Expects the new climb: counted once, the ladder cleared and a problem on the bottom rung.
  void expect_new_climb() {
    ASSERT_TRUE(run.result.script_exhausted) << "the game ended";
    const PageCells& page = run.page(PAGE_GAME);
    EXPECT_EQ(run.result.console.shown_page, PAGE_GAME);
    EXPECT_EQ(text_at(page, 9, 32, 3), " 10") << "the top-rung answer is counted once";
    EXPECT_EQ(text_at(page, 5, 31, 3), "100");
    EXPECT_EQ(text_at(page, 17, 30, 9), "         ");
    for (int row = 3; row <= 19; ++row) {
      EXPECT_EQ(text_at(page, row, 23, 3), "   ") << "answer box left on row " << row;
    }
    const int answer = result_of_problem(page, 21);
    EXPECT_TRUE(answer >= 0 && answer <= 9) << page_dump(page);
  }

  static KeyScript* climb_;
  DovexRun run;
  WatchedScreen screen{run.world.screen};
  ScreenTimes times;
  std::vector<Nanoseconds> tune_opens;
};

KeyScript* GameRewardClimb::climb_ = nullptr;

// The start of the last entry of `frequency_hz`, in seconds.
std::optional<double> start_of_last(const HeadlessToneLog& log, int frequency_hz) {
  std::optional<double> start;
  for (const PlayedTone& tone : log.tones()) {
    if (tone.frequency_hz == frequency_hz) {
      start = static_cast<double>(tone.start_period) / PERIODS_PER_SECOND;
    }
  }
  return start;
}

TEST_F(GameRewardClimb, TopRungAnswerPlaysTheTuneThenShowsWorkingWhileTheNextTuneLoads) {
  for (std::string_view name : TUNE_FILES) run.world.write_file(name, BACKGROUND_TUNE);
  run_climb();
  expect_new_climb();

  for (const int frequency : {TUNE_C_HZ, TUNE_D_HZ, TUNE_E_HZ, TUNE_G_HZ}) {
    EXPECT_EQ(tones_of(run.world.tones, frequency), 1) << frequency << " Hz";
  }
  const std::optional<double> last_note = start_of_last(run.world.tones, TUNE_G_HZ);
  ASSERT_TRUE(last_note);
  ASSERT_TRUE(times.working_shown);
  // "Working!" comes as the last note starts (no note left waiting), within one period.
  const double shown = seconds_of(*times.working_shown);
  EXPECT_GE(shown + 1e-9, *last_note);
  EXPECT_LT(shown, *last_note + 1 / PERIODS_PER_SECOND);
  EXPECT_GT(shown, seconds_of(top_answer_at()));
  EXPECT_EQ(times.working_attribute, BLINKING_RED);

  // The next tune is loaded while the notice stands, which then stays for the 1-second pause.
  ASSERT_EQ(tune_opens.size(), 2U);
  EXPECT_EQ(tune_opens[1], *times.working_shown);
  ASSERT_TRUE(times.working_gone);
  EXPECT_NEAR(seconds_of(*times.working_gone - *times.working_shown), 18 / 18.2, 1e-6);

  // The boxes of the new climb are drawn in the new colour, 1..15 on black.
  const int box = attribute_at(run.page(PAGE_GAME), 21, 23);
  EXPECT_GE(box & 15, 1);
  EXPECT_EQ(box >> 4, 0);
}

TEST_F(GameRewardClimb, MissingNextTuneBringsTheErrorPageAfterWorkingAndTheGameGoesOnOnceBack) {
  const Nanoseconds back_at = top_answer_at() + seconds(5);
  run.files.before_open = [this, back_at](std::string_view name) {
    for (std::string_view tune : TUNE_FILES) {
      if (name != tune) continue;
      tune_opens.push_back(run.world.clock.now());
      const Nanoseconds now = run.world.clock.now();
      if (now > top_answer_at() && now < back_at) {
        run.world.remove_file(tune);
      } else {
        run.world.write_file(tune, STAND_IN_TUNE);
      }
    }
  };
  run_climb({{back_at, character_key('x')}});
  expect_new_climb();

  ASSERT_TRUE(times.working_shown);
  ASSERT_TRUE(times.error_page_shown);
  EXPECT_GE(*times.error_page_shown, *times.working_shown);
  // Start-up, the failed open, and the open tried again after the key.
  ASSERT_EQ(tune_opens.size(), 3U);
  EXPECT_EQ(tune_opens[2], back_at);
}

TEST_F(GameRewardClimb, TuneItemThatCannotBePlayedEndsTheTuneAndTheGameGoesOn) {
  for (std::string_view name : TUNE_FILES) run.world.write_file(name, "MFT120L8O2C\r\nQ\r\nD\r\n");
  run_climb({{top_answer_at() + seconds(3), character_key('x')}});
  expect_new_climb();

  EXPECT_EQ(tones_of(run.world.tones, TUNE_C_HZ), 1);
  EXPECT_EQ(tones_of(run.world.tones, TUNE_D_HZ), 0);
  EXPECT_TRUE(run.world.keys.script_empty()) << "the error page took no key";
}

// A sound card whose look for a device ends, with none found, when the first sound is queued.
class CardFoundMissing final : public ToneOutput {
 public:
  void start(ToneSource& source) override { source_ = &source; }
  void stop() override { source_ = nullptr; }
  void ring_bell() override {}
  void notes_queued() override {
    if (source_ != nullptr) source_->card_changed(CardState::Absent);
  }

 private:
  ToneSource* source_ = nullptr;
};

TEST_F(GameRewardClimb, WhenNoToneCanBeHeardTheRewardGoesStraightOnToWorking) {
  // The tune lasts 1.03 s (four eighth notes at tempo 120) when it sounds.
  CardFoundMissing no_device;
  AbsentToneOutput sound_turned_off;
  const struct {
    const char* name;
    ToneOutput* card;
  } cases[] = {{"no device", &no_device}, {"sound turned off", &sound_turned_off}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    DovexRun silent;
    prepare_folder(silent);
    for (std::string_view name : TUNE_FILES) silent.world.write_file(name, BACKGROUND_TUNE);
    std::optional<Nanoseconds> working_shown;
    WatchedScreen watched{silent.world.screen};
    silent.screen = &watched;
    watched.on_change = [&](const PageCells& shown) {
      if (!working_shown && text_at(shown, 17, 30, 8) == "Working!") {
        working_shown = silent.world.clock.now();
      }
    };
    silent.tone_output = test.card;
    silent.script(*climb_);
    silent.run();

    ASSERT_TRUE(silent.result.script_exhausted);
    EXPECT_EQ(text_at(silent.page(PAGE_GAME), 9, 32, 3), " 10");
    // Every note was played, and the clock did not move on for any of them.
    for (const int frequency : {TUNE_C_HZ, TUNE_D_HZ, TUNE_E_HZ, TUNE_G_HZ}) {
      EXPECT_EQ(tones_of(silent.world.tones, frequency), 1) << frequency << " Hz";
    }
    ASSERT_TRUE(working_shown);
    EXPECT_EQ(*working_shown, top_answer_at());
  }
}

}  // namespace
}  // namespace qv::scenario
