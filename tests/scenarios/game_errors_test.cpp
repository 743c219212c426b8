// The game's error page: what it says for each error, where the cursor stands, the key that
// dismisses it, and the retry (or the giving up) of the failed step.

#include <ostream>
#include <string>
#include <vector>

#include "tests/scenarios/dovex_run.h"
#include "tests/scenarios/game_scenario.h"

namespace qv::scenario {
namespace {

constexpr int RED = 4;

// What the error page shows for one error.
struct ErrorPage {
  int number;
  std::vector<std::string> rows;
  int cursor_row;
  int cursor_column;
  bool retried;  // the failed step runs again after the key; otherwise it is given up
};

void PrintTo(const ErrorPage& page, std::ostream* out) {
  *out << "error " << page.number;
}

const std::vector<ErrorPage>& error_pages() {
  static const std::vector<ErrorPage> pages = {
      {24, {"Device Time out.", "Correct Problem and hit any key."}, 2, 33, true},
      {25, {"Device Time out.", "Correct Problem and hit any key."}, 2, 33, true},
      {53, {"File Not Found.", "Put Program Disk in drive,", "and hit any key."}, 3, 17, true},
      {70, {"Permission Denied.", "Remove Write Tab and press any key."}, 2, 36, true},
      {71, {"Disk not ready.", "Close Drive door and press any key."}, 2, 36, true},
      {5, {"Illegal function call", "Press any key to go on."}, 2, 24, false},
      {62, {"Input past end of file", "Press any key to go on."}, 2, 24, false},
  };
  return pages;
}

std::string padded(std::string text) {
  text.resize(SCREEN_COLUMNS, ' ');
  return text;
}

// Checks that rows 1..3 of `cells` show exactly `rows`, in red, and nothing else.
void expect_rows(const PageCells& cells, const std::vector<std::string>& rows) {
  for (int row = 1; row <= 3; ++row) {
    const std::string expected = row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
    EXPECT_EQ(page_text(cells, row), padded(expected)) << "row " << row;
    for (int column = 1; column <= static_cast<int>(expected.size()); ++column) {
      EXPECT_EQ(attribute_at(cells, row, column), RED) << "row " << row << ", column " << column;
    }
  }
}

// A game page with its playfield, the game's handler installed, and a step that fails.
class GameErrorRecovery : public GameFixture {
 protected:
  void SetUp() override {
    runtime->trap.set_error_handler([this] { handle_game_error(*game); });
    set_up_game_page(MODE_ADD);
  }

  // Runs a step that raises `number` the first time it runs; `runs` counts its runs.
  StepOutcome fail_once(int number) {
    runs = 0;
    return runtime->trap.run_step(900, [this, number] {
      if (++runs == 1) raise_error(number);
    });
  }

  int runs = 0;
};

// One fresh game for each error of the table.
class GameErrorPages : public GameErrorRecovery, public ::testing::WithParamInterface<ErrorPage> {};

TEST_P(GameErrorPages, ShowTheExplanationInRedOnPageFourWithTheCursorAfterIt) {
  const ErrorPage& page = GetParam();
  const PageCells game_before = game_page();
  // With no key scripted the handler is left waiting on its page.
  EXPECT_THROW(fail_once(page.number), ScriptExhausted);

  EXPECT_EQ(console.shown_page(), PAGE_ERROR);
  EXPECT_EQ(console.drawing_page(), PAGE_ERROR);
  expect_rows(console.page(PAGE_ERROR), page.rows);
  const ConsoleCursor& cursor = console.cursor();
  EXPECT_EQ(cursor.row, page.cursor_row);
  EXPECT_EQ(cursor.column, page.cursor_column);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.start_line, 2);
  EXPECT_EQ(cursor.stop_line, 10);
  EXPECT_EQ(state.error_code, page.number);
  EXPECT_TRUE(game_page() == game_before) << "the game page changed";
}

TEST_P(GameErrorPages, AfterAKeyLeaveABlankPageAndTheGamePageAndRetryOrGiveUpTheStep) {
  const ErrorPage& page = GetParam();
  world.press_after(seconds(2), character_key(' '));
  const StepOutcome outcome = fail_once(page.number);

  EXPECT_EQ(outcome, page.retried ? StepOutcome::Done : StepOutcome::GivenUp);
  EXPECT_EQ(runs, page.retried ? 2 : 1);
  EXPECT_EQ(console.shown_page(), PAGE_GAME);
  EXPECT_EQ(console.drawing_page(), PAGE_GAME);
  expect_rows(console.page(PAGE_ERROR), {});
  EXPECT_FALSE(console.cursor().visible);
  EXPECT_EQ(console.foreground(), RED);
  EXPECT_EQ(console.background(), 0);
  EXPECT_EQ(runtime->trap.error_number(), 0);
  EXPECT_EQ(console.read_key(), "") << "the key was not consumed";
}

TEST_P(GameErrorPages, AreToldToTheListenersOfPlayWithTheirNumberAndTheRowsTheyShow) {
  const ErrorPage& page = GetParam();
  game->listeners = {&world.plays, nullptr};
  world.press_after(seconds(2), character_key(' '));
  fail_once(page.number);

  const PlayEvent told =
      ShownNotice{.kind = ShownNotice::Kind::Error, .number = page.number, .lines = page.rows};
  EXPECT_EQ(world.plays.events(), std::vector<PlayEvent>{told})
      << ::testing::PrintToString(world.plays.descriptions());
}

INSTANTIATE_TEST_SUITE_P(GameErrors, GameErrorPages, ::testing::ValuesIn(error_pages()),
                         [](const ::testing::TestParamInfo<ErrorPage>& case_info) {
                           return "Error" + std::to_string(case_info.param.number);
                         });

// Two errors one after the other: the second page shows its own text alone.
struct ErrorPair {
  int earlier;
  int later;
};

void PrintTo(const ErrorPair& pair, std::ostream* out) {
  *out << "error " << pair.earlier << " then error " << pair.later;
}

class GameErrorSequences : public GameErrorRecovery,
                           public ::testing::WithParamInterface<ErrorPair> {};

TEST_P(GameErrorSequences, ShorterExplanationAfterALongerOneLeavesNoOldCharacters) {
  world.press_after(seconds(1), character_key(' '));
  fail_once(GetParam().earlier);
  EXPECT_THROW(fail_once(GetParam().later), ScriptExhausted);
  for (const ErrorPage& page : error_pages()) {
    if (page.number == GetParam().later) expect_rows(console.page(PAGE_ERROR), page.rows);
  }
}

INSTANTIATE_TEST_SUITE_P(GameErrors, GameErrorSequences,
                         ::testing::Values(ErrorPair{53, 70}, ErrorPair{70, 71}, ErrorPair{62, 53},
                                           ErrorPair{53, 24}),
                         [](const ::testing::TestParamInfo<ErrorPair>& case_info) {
                           return "Error" + std::to_string(case_info.param.earlier) + "ThenError" +
                                  std::to_string(case_info.param.later);
                         });

TEST_F(GameErrorRecovery, EscHelpAndMenuKeysOnTheErrorPageOnlyDismissIt) {
  for (const KeyPress key : {KEY_ESC, KEY_F1, KEY_F2, KEY_F10}) {
    SCOPED_TRACE("scan code " + std::to_string(key.scan_code));
    world.press_after(seconds(1), key);
    // Neither the end of the game nor the help pages: the step simply runs again.
    EXPECT_EQ(fail_once(ERROR_FILE_NOT_FOUND), StepOutcome::Done);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(console.shown_page(), PAGE_GAME);
    EXPECT_EQ(console.read_key(), "");
    EXPECT_TRUE(world.launcher.starts().empty());
  }
}

// The whole game, started without its tune files.
class GameStartUpError : public ::testing::Test {
 protected:
  void SetUp() override { run.world.write_file(MODE_FILE_NAME, "2\r\n"); }

  // The tune files come back once the virtual clock has reached `at`.
  void tunes_back_at(Nanoseconds at) {
    run.files.before_open = [this, at](std::string_view name) {
      for (std::string_view tune : TUNE_FILES) {
        if (name == tune) {
          ++tune_opens;
          if (run.world.clock.now() >= at) run.world.write_file(tune, STAND_IN_TUNE);
        }
      }
    };
  }

  DovexRun run;
  int tune_opens = 0;
};

TEST_F(GameStartUpError, MissingTuneFileShowsFileNotFoundOverThePleaseWaitNotice) {
  run.run();
  ASSERT_TRUE(run.result.script_exhausted);
  const ConsoleSnapshot& console = run.result.console;
  EXPECT_EQ(console.shown_page, PAGE_ERROR);
  expect_rows(run.page(PAGE_ERROR),
              {"File Not Found.", "Put Program Disk in drive,", "and hit any key."});
  EXPECT_EQ(console.cursor.row, 3);
  EXPECT_EQ(console.cursor.column, 17);
  EXPECT_TRUE(console.cursor.visible);
  EXPECT_EQ(text_at(run.page(PAGE_GAME), 12, 14, 12), "Please Wait!");
}

TEST_F(GameStartUpError, StartUpGoesOnOnceTheFileIsBackAndAKeyIsPressed) {
  // Esc while the file is still missing brings the page back; F1 after the file is back lets
  // the loading go on; neither ends the game or opens help.
  tunes_back_at(seconds(2));
  run.world.press_at(seconds(1), KEY_ESC);
  run.world.press_at(seconds(2), KEY_F1);
  run.run();

  ASSERT_TRUE(run.result.script_exhausted) << "the game ended";
  EXPECT_EQ(tune_opens, 3);
  EXPECT_EQ(run.result.console.shown_page, PAGE_GAME);
  EXPECT_EQ(text_at(run.page(PAGE_GAME), 24, 1, 9), "F1 = HELP");
  const int answer = result_of_problem(run.page(PAGE_GAME), 21);
  EXPECT_TRUE(answer >= 0 && answer <= 9) << page_dump(run.page(PAGE_GAME));
  expect_rows(run.page(PAGE_ERROR), {});
  EXPECT_TRUE(run.launcher.started.empty());
}

TEST_F(GameStartUpError, EmptyTuneFilesDoNotHoldTheGameInALoop) {
  // Every tune file is empty: each is given up after its page, and the game starts without a
  // tune once all 17 have been tried.
  for (std::string_view name : TUNE_FILES) run.world.write_file(name, "");
  for (int key = 1; key <= 17; ++key) run.world.press_at(seconds(key), character_key('x'));
  run.run();

  ASSERT_TRUE(run.result.script_exhausted) << "the game ended";
  EXPECT_EQ(run.result.console.shown_page, PAGE_GAME);
  const int answer = result_of_problem(run.page(PAGE_GAME), 21);
  EXPECT_TRUE(answer >= 0 && answer <= 9) << page_dump(run.page(PAGE_GAME));
  EXPECT_TRUE(run.world.keys.script_empty());
}

}  // namespace
}  // namespace qv::scenario
