#include "platform/web/web_announcer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
namespace {

TEST(WebAnnouncer, ALineOfTheScreenIsSpokenAsItsWords) {
  const struct {
    std::string_view line;
    const char* spoken;
  } cases[] = {
      {"1..addition problems", "1, addition problems"},
      {"select ->:", "select"},
      {"SELECT 1, 2 , 3 OR 4 ONLY", "select 1, 2, 3 or 4 only"},
      {"F1 to continue :", "F1 to continue"},
      {"The SCORE BOX in the upper right corner", "The score box in the upper right corner"},
      {"Undefined Error...Type any key to return to system :",
       "Undefined Error, Type any key to return to system"},
      {"Disk not Ready...Insert disk and close    drive door, and type any key: ",
       "Disk not Ready, Insert disk and close drive door, and type any key"},
      {"\xBA"
       "3\xBA+\xBA"
       "4\xBA",
       "3 + 4"},
      {"Please Wait!", "Please Wait!"},
      {"", ""},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.line);
    EXPECT_EQ(spoken_line(test_case.line), test_case.spoken);
  }
}

TEST(WebAnnouncer, TheCountingSquaresAreSaidAsTheGameDrawsThem) {
  const struct {
    PosedProblem problem;
    const char* spoken;
  } cases[] = {
      // An addition: the two groups of one column, the upper one first.
      {{.first_number = 7, .operation = '+', .second_number = 2}, "7 squares and 2 squares"},
      {{.first_number = 1, .operation = '+', .second_number = 1}, "1 square and 1 square"},
      {{.first_number = 0, .operation = '+', .second_number = 4}, "no squares and 4 squares"},
      {{.first_number = 0, .operation = '+', .second_number = 0}, "no squares"},
      // A subtraction: the left column, and the right one beside its top squares.
      {{.first_number = 7, .operation = '-', .second_number = 2},
       "7 squares on the left, and 2 squares on the right beside the top 2"},
      {{.first_number = 5, .operation = '-', .second_number = 1},
       "5 squares on the left, and 1 square on the right beside the top one"},
      {{.first_number = 9, .operation = '-', .second_number = 0},
       "9 squares on the left, and none on the right"},
      {{.first_number = 3, .operation = '-', .second_number = 3},
       "3 squares on the left, and 3 squares on the right beside each of them"},
      {{.first_number = 1, .operation = '-', .second_number = 1},
       "1 square on the left, and 1 square on the right beside it"},
      {{.first_number = 0, .operation = '-', .second_number = 0}, "no squares"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(std::string(1, test_case.problem.operation) + " " +
                 std::to_string(test_case.problem.first_number) + " " +
                 std::to_string(test_case.problem.second_number));
    EXPECT_EQ(counting_words(test_case.problem), test_case.spoken);
  }
}

// An announcer whose words are kept, and the last of them.
struct Announced {
  std::vector<std::string> said;
  WebAnnouncer announcer{[this](const std::string& words) { said.push_back(words); }};
  std::string last() const { return said.empty() ? "" : said.back(); }
};

constexpr std::array<std::string_view, 4> CHOICES = {
    "1..addition problems", "2..subtraction problems", "3..mixed problems", "4..quit"};
constexpr std::array<std::string_view, 2> FILE_NOT_FOUND = {"File Not Found.",
                                                            "Put Program Disk in drive,"};
constexpr std::array<std::string_view, 2> HELP_LINES = {"the right number of the problem.",
                                                        "F1 to continue :"};

TEST(WebAnnouncer, EachEventOfPlayIsSaidInWords) {
  // Given the problem 7 + 2 posed (for the events that speak of it), each event in turn.
  const PosedProblem problem{
      .first_number = 7, .operation = '+', .second_number = 2, .right_answer = 9};
  const struct {
    const char* what;
    std::function<void(PlayListener&)> event;
    const char* said;
  } cases[] = {
      {"the menu", [](PlayListener& l) { l.menu_shown(CHOICES, "select ->:"); },
       "1, addition problems. 2, subtraction problems. 3, mixed problems. 4, quit. select"},
      {"a refused choice", [](PlayListener& l) { l.choice_refused("SELECT 1, 2 , 3 OR 4 ONLY"); },
       "select 1, 2, 3 or 4 only"},
      {"Please Wait!", [](PlayListener& l) { l.please_wait_shown(); }, "Please wait!"},
      {"a problem", [&](PlayListener& l) { l.problem_posed(problem); }, "7 plus 2"},
      {"a subtraction",
       [](PlayListener& l) { l.problem_posed({.first_number = 8, .operation = '-'}); },
       "8 minus 0"},
      {"a right answer",
       [](PlayListener& l) {
         l.answer_given({9, 1, AnswerMeaning::Right});
       },
       "9, right"},
      {"a first wrong answer",
       [](PlayListener& l) {
         l.answer_given({7, 1, AnswerMeaning::FirstWrong});
       },
       "7, try again"},
      {"a second wrong answer",
       [](PlayListener& l) {
         l.answer_given({6, 2, AnswerMeaning::SecondWrong});
       },
       "6, the answer is 9"},
      {"the score",
       [](PlayListener& l) {
         l.score_shown({67, 3});
       },
       "score 67 percent, 3 problems answered"},
      {"the first score",
       [](PlayListener& l) {
         l.score_shown({100, 1});
       },
       "score 100 percent, 1 problem answered"},
      {"the reward", [](PlayListener& l) { l.reward_started(); },
       "You reached the top! Here is a song."},
      {"Working!", [](PlayListener& l) { l.working_notice_shown(); }, "Working!"},
      {"a help page", [](PlayListener& l) { l.help_page_shown(2, HELP_LINES); },
       "Help page 2 of 3. the right number of the problem. F1 to continue"},
      {"the end of the help", [](PlayListener& l) { l.help_closed(); },
       "Back to the game: 7 plus 2"},
      {"an error page", [](PlayListener& l) { l.error_shown(53, FILE_NOT_FOUND); },
       "File Not Found. Put Program Disk in drive"},
      {"an error without words", [](PlayListener& l) { l.error_shown(5, {}); },
       "Something went wrong. Press any key."},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    Announced announced;
    announced.announcer.problem_posed(problem);
    test_case.event(announced.announcer);
    EXPECT_EQ(announced.last(), test_case.said);
  }
}

TEST(WebAnnouncer, PleaseWaitIsSaidOnceForTheMenusNoticeAndTheGamesOneAfterIt) {
  Announced announced;
  announced.announcer.please_wait_shown();
  announced.announcer.please_wait_shown();
  announced.announcer.problem_posed({.first_number = 3, .operation = '+', .second_number = 4});
  announced.announcer.please_wait_shown();
  EXPECT_EQ(announced.said, (std::vector<std::string>{"Please wait!", "3 plus 4", "Please wait!"}));
}

TEST(WebAnnouncer, TheCountIsThatOfTheLastProblemUntilTheGameGivesWay) {
  Announced announced;
  WebAnnouncer& announcer = announced.announcer;
  announcer.count_squares();
  EXPECT_EQ(announced.last(), "There are no squares to count now.");

  announcer.problem_posed({.first_number = 7, .operation = '+', .second_number = 2});
  announcer.count_squares();
  EXPECT_EQ(announced.last(), "7 squares and 2 squares");
  // The squares stay on the screen after the answer, until the next problem.
  announcer.answer_given({9, 1, AnswerMeaning::Right});
  announcer.count_squares();
  EXPECT_EQ(announced.last(), "7 squares and 2 squares");
  announcer.problem_posed({.first_number = 4, .operation = '-', .second_number = 4});
  announcer.count_squares();
  EXPECT_EQ(announced.last(),
            "4 squares on the left, and 4 squares on the right beside each of them");

  for (const auto& gives_way : std::vector<std::function<void()>>{
           [&] { announcer.please_wait_shown(); }, [&] { announcer.menu_shown(CHOICES, ""); }}) {
    announcer.problem_posed({.first_number = 1, .operation = '+', .second_number = 1});
    gives_way();
    announcer.count_squares();
    EXPECT_EQ(announced.last(), "There are no squares to count now.");
  }
}

}  // namespace
}  // namespace qv
