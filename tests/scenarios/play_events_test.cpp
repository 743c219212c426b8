// What the programs tell their listeners of play: each problem as it appears on its rung, each
// digit typed with what it meant to the game, the score after each problem, the reward, the help
// pages, and the menu with its refusals, its errors and the "Please Wait!" of the hand-over.

#include <string>
#include <variant>
#include <vector>

#include "menu/menu.h"
#include "tests/scenarios/answering_child.h"

namespace qv::scenario {
namespace {

constexpr PlannedAnswer RIGHT{true, seconds(2)};
constexpr PlannedAnswer WRONG{false, seconds(2)};
constexpr PlannedAnswer RIGHT_LATER{true, seconds(5)};
constexpr PlannedAnswer WRONG_LATER{false, seconds(5)};

// The problem that `rung` shows, "7║+║2", as the game told it.
std::string rung_of(const PosedProblem& problem) {
  return std::to_string(problem.first_number) + "║" + problem.operation + "║" +
         std::to_string(problem.second_number);
}

// The problems and the answers of `log`, in order, without the other events.
std::vector<PlayEvent> problems_and_answers(const HeadlessPlayLog& log) {
  std::vector<PlayEvent> found;
  for (const PlayEvent& event : log.events()) {
    if (std::holds_alternative<PosedProblem>(event) || std::holds_alternative<GivenAnswer>(event)) {
      found.push_back(event);
    }
  }
  return found;
}

// The problems of `log`, in order.
std::vector<PosedProblem> problems_of(const HeadlessPlayLog& log) {
  std::vector<PosedProblem> found;
  for (const PlayEvent& event : log.events()) {
    if (const auto* problem = std::get_if<PosedProblem>(&event)) found.push_back(*problem);
  }
  return found;
}

TEST(PlayEvents, EachProblemAndEachAnswerIsToldWithWhatItMeantToTheGame) {
  // Given a climb of one right answer, one right at the second try, one missed, and one more
  // right answer on the bottom rung again.
  World world;
  AnsweringChild child(world, {{RIGHT}, {WRONG, RIGHT_LATER}, {WRONG, WRONG_LATER}, {RIGHT}});
  EXPECT_TRUE(play_game(world, child, "2\r\n").script_exhausted);

  const std::vector<PlayEvent> events = problems_and_answers(child.log);
  ASSERT_EQ(events.size(), 11U);
  // The five problems, each on its rung, each as the screen showed it.
  const std::size_t problem_at[] = {0, 2, 5, 8, 10};
  const int rungs[] = {1, 2, 3, 1, 2};
  for (std::size_t index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    const auto* problem = std::get_if<PosedProblem>(&events[problem_at[index]]);
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->rung, rungs[index]);
    EXPECT_EQ(problem->mix, ProblemMix::Addition);
    EXPECT_EQ(problem->right_answer, problem->first_number + problem->second_number);
    EXPECT_EQ(child.rungs_seen[index], rung_of(*problem));
  }
  // The answers between them, with the digit typed, its try and its meaning.
  const auto right_of = [&](std::size_t at) {
    return std::get<PosedProblem>(events[at]).right_answer;
  };
  const auto wrong_of = [&](std::size_t at) { return (right_of(at) + 1) % 10; };
  const struct {
    std::size_t at;
    GivenAnswer answer;
  } answers[] = {
      {1, {right_of(0), 1, AnswerMeaning::Right}},
      {3, {wrong_of(2), 1, AnswerMeaning::FirstWrong}},
      {4, {right_of(2), 2, AnswerMeaning::Right}},
      {6, {wrong_of(5), 1, AnswerMeaning::FirstWrong}},
      {7, {wrong_of(5), 2, AnswerMeaning::SecondWrong}},
      {9, {right_of(8), 1, AnswerMeaning::Right}},
  };
  for (const auto& expected : answers) {
    SCOPED_TRACE(expected.at);
    const auto* answer = std::get_if<GivenAnswer>(&events[expected.at]);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(*answer, expected.answer);
  }
}

TEST(PlayEvents, EveryProblemTellsTheMixTheMenuChoseAndItsOwnOperation) {
  const struct {
    const char* mode_line;
    ProblemMix mix;
  } cases[] = {
      {"2\r\n", ProblemMix::Addition},
      {"1\r\n", ProblemMix::Subtraction},
      {"0\r\n", ProblemMix::Mixed},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.mode_line);
    World world;
    AnsweringChild child(world, std::vector<PlannedProblem>(8, {RIGHT}));
    play_game(world, child, test_case.mode_line);
    int problems = 0;
    for (const PlayEvent& event : child.log.events()) {
      const auto* problem = std::get_if<PosedProblem>(&event);
      if (problem == nullptr) continue;
      EXPECT_EQ(problem->mix, test_case.mix);
      EXPECT_EQ(child.rungs_seen[problems], rung_of(*problem));
      const int result = problem->operation == '+' ? problem->first_number + problem->second_number
                                                   : problem->first_number - problem->second_number;
      EXPECT_EQ(problem->right_answer, result);
      if (test_case.mix != ProblemMix::Mixed) {
        EXPECT_EQ(problem->operation, test_case.mix == ProblemMix::Addition ? '+' : '-');
      }
      ++problems;
    }
    EXPECT_EQ(problems, 9);
  }
}

TEST(PlayEvents, EachFinishedProblemIsFollowedByTheScoreAsTheBoxesShowIt) {
  // Given a right answer, one right at the second try, one missed, then a right one again.
  World world;
  AnsweringChild child(world, {{RIGHT}, {WRONG, RIGHT_LATER}, {WRONG, WRONG_LATER}, {RIGHT}});
  EXPECT_TRUE(play_game(world, child, "2\r\n").script_exhausted);

  const std::vector<PosedProblem> problems = problems_of(child.log);
  ASSERT_EQ(problems.size(), 5U);
  const auto problem = [&](std::size_t index) { return describe(problems[index]); };
  const auto answer = [&](std::size_t index, bool right, int try_number) {
    const int digit =
        right ? problems[index].right_answer : (problems[index].right_answer + 1) % 10;
    const char* meaning = right ? "right" : try_number == 1 ? "first wrong" : "second wrong";
    return "answer " + std::to_string(digit) + " at try " + std::to_string(try_number) + ": " +
           meaning;
  };
  const std::vector<std::string> expected = {
      "Please Wait!", problem(0),          answer(0, true, 1),  "score 100% of 1",
      problem(1),     answer(1, false, 1), answer(1, true, 2),  "score 100% of 2",
      problem(2),     answer(2, false, 1), answer(2, false, 2), "score 67% of 3",
      problem(3),     answer(3, true, 1),  "score 75% of 4",    problem(4),
  };
  EXPECT_EQ(child.log.descriptions(), expected);
  EXPECT_EQ(child.scores_seen,
            (std::vector<std::string>{"100|  1", "100|  2", " 67|  3", " 75|  4"}));
}

TEST(PlayEvents, TheTopRungIsScoredOnceAndFollowedByTheRewardAndTheWorkingNotice) {
  // Given ten right answers from the bottom rung, and one more on the new climb.
  World world;
  AnsweringChild child(world, std::vector<PlannedProblem>(11, {RIGHT}));
  EXPECT_TRUE(play_game(world, child, "2\r\n").script_exhausted);

  const std::vector<std::string> told = child.log.descriptions();
  const std::vector<PosedProblem> problems = problems_of(child.log);
  ASSERT_GE(problems.size(), 11U);
  EXPECT_EQ(problems[9].rung, 10);
  EXPECT_EQ(problems[10].rung, 1);
  // After the top rung's answer: its score, the tune, "Working!", and the new climb's first
  // problem; the ladder's reset counts nothing again.
  const auto top = std::find(told.begin(), told.end(), describe(problems[9]));
  ASSERT_GE(told.end() - top, 6);
  EXPECT_EQ(
      std::vector<std::string>(top + 2, top + 6),
      (std::vector<std::string>{"score 100% of 10", "reward", "Working!", describe(problems[10])}));
  EXPECT_EQ(child.notices_seen, std::vector<std::string>{"Working!"});
}

// The rows of text of `cells`, blanks and the prompt's block trimmed off, empty rows left out.
std::vector<std::string> text_rows(const PageCells& cells) {
  std::vector<std::string> rows;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string text = page_text(cells, row);
    for (std::size_t block = text.find("█"); block != std::string::npos; block = text.find("█")) {
      text.erase(block, std::string_view("█").size());
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    rows.push_back(text.substr(first, text.find_last_not_of(' ') - first + 1));
  }
  return rows;
}

struct HelpPlayEvents : GameFixture {};

TEST_F(HelpPlayEvents, EachHelpPageIsToldWithTheRowsItShowsThenTheGamePageComingBack) {
  // Given a problem on the bottom rung, when F1 pages through the help and the answer follows.
  set_up_game_page(MODE_ADD);
  game->listeners = {&world.plays, nullptr};
  pose_problem(*game);
  // One F1 opens the help, three more page through it.
  for (int press = 1; press <= 4; ++press) world.press_after(seconds(press), KEY_F1);
  world.press_after(seconds(5), right_key());
  EXPECT_EQ(answer(), Next::PoseProblem);

  const std::vector<PlayEvent>& events = world.plays.events();
  ASSERT_EQ(events.size(), 7U) << ::testing::PrintToString(world.plays.descriptions());
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    const auto* notice = std::get_if<ShownNotice>(&events[number]);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->kind, ShownNotice::Kind::HelpPage);
    EXPECT_EQ(notice->number, number);
    EXPECT_EQ(notice->lines, text_rows(console.page(PAGE_HELP1 + number - 1)));
  }
  EXPECT_EQ(describe(events[4]), "help closed");
  EXPECT_EQ(std::get<GivenAnswer>(events[5]),
            (GivenAnswer{right_key().character - '0', 1, AnswerMeaning::Right}));
  EXPECT_EQ(describe(events[6]), "score 100% of 1");
}

// The menu as it tells itself at its prompt.
const std::string MENU_TOLD =
    "menu: 1..addition problems | 2..subtraction problems | 3..mixed problems | 4..quit | "
    "select ->:";

TEST(PlayEvents, TheMenuTellsItsChoicesAtEachPromptItsRefusalsAndThePleaseWaitOfTheHandOver) {
  // Given the menu, when 7 is refused and then 1 chosen.
  World world;
  world.launcher.add_program("dovex");
  world.press_at(seconds(1), character_key('7'));
  world.press_at(seconds(4), character_key('1'));
  world.run("dovpick", [](Runtime& runtime) { run_menu(runtime); });

  EXPECT_EQ(world.launcher.starts().size(), 1U);
  EXPECT_EQ(world.plays.descriptions(),
            (std::vector<std::string>{MENU_TOLD, "choice refused: SELECT 1, 2 , 3 OR 4 ONLY",
                                      MENU_TOLD, "Please Wait!"}));
}

TEST(PlayEvents, TheMenusErrorMessageIsToldWithItsErrorNumber) {
  // Given no game beside the menu, when 2 is chosen and the message dismissed.
  World world;
  world.press_at(seconds(1), character_key('2'));
  world.press_at(seconds(3), character_key('q'));
  const RunResult result = world.run("dovpick", [](Runtime& runtime) { run_menu(runtime); });

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(
      world.plays.descriptions(),
      (std::vector<std::string>{MENU_TOLD, "Please Wait!",
                                "error 53: Undefined Error...Type any key to return to system :"}));
}

}  // namespace
}  // namespace qv::scenario
