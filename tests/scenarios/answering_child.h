#pragma once

// A child on the headless world who plays a whole game by a plan: each problem answered right or
// wrong, a set time after it appeared, as the game tells the problems; and what the child saw.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/scenarios/game_scenario.h"

namespace qv::scenario {

// A digit typed for a problem, the right one or a wrong one, `after` the problem appeared.
struct PlannedAnswer {
  bool right = true;
  Nanoseconds after{seconds(2)};
};
// The digits typed for one problem, in order.
using PlannedProblem = std::vector<PlannedAnswer>;

// Listens to the game as the host's listener: types the answers of the plan's next problem when
// a problem appears, and logs every event the game tells. Once the plan is done no key comes, and
// the game's next wait for a key ends the run.
class AnsweringChild final : public PlayListener {
 public:
  AnsweringChild(World& world, std::vector<PlannedProblem> plan)
      : world_(world), plan_(std::move(plan)) {}

  void problem_posed(const PosedProblem& problem) override {
    log.problem_posed(problem);
    // The rung as the screen shows it: its three cells and the frame posts between them.
    const int row = 21 - 2 * (problem.rung - 1);
    rungs_seen.push_back(text_at(world_.screen.shown(), row, 16, 5));
    if (next_ == plan_.size()) return;
    for (const PlannedAnswer& answer : plan_[next_]) {
      const int digit = answer.right ? problem.right_answer : (problem.right_answer + 1) % 10;
      world_.press_after(answer.after, character_key(static_cast<char>('0' + digit)));
    }
    ++next_;
  }
  void answer_given(const GivenAnswer& answer) override { log.answer_given(answer); }
  void score_shown(const ShownScore& score) override {
    log.score_shown(score);
    // The SCORE box's digits and the count box's, as the screen shows them.
    const PageCells& shown = world_.screen.shown();
    scores_seen.push_back(text_at(shown, 5, 31, 3) + "|" + text_at(shown, 9, 32, 3));
  }
  void reward_started() override { log.reward_started(); }
  void working_notice_shown() override {
    log.working_notice_shown();
    notices_seen.push_back(text_at(world_.screen.shown(), 17, 30, 8));
  }
  void help_page_shown(int number, std::span<const std::string_view> lines) override {
    log.help_page_shown(number, lines);
  }
  void help_closed() override { log.help_closed(); }
  void error_shown(int error_number, std::span<const std::string_view> lines) override {
    log.error_shown(error_number, lines);
  }
  void please_wait_shown() override { log.please_wait_shown(); }

  // What the game told, in order.
  HeadlessPlayLog log;
  // The posed problem's rung as it stood on the screen when the game told of it: "7║+║2".
  std::vector<std::string> rungs_seen;
  // The SCORE box's and the count box's digits when the game told of the score: "100|  1".
  std::vector<std::string> scores_seen;
  // Row 17 from column 30 when the game told of its "Working!" notice.
  std::vector<std::string> notices_seen;

 private:
  World& world_;
  std::vector<PlannedProblem> plan_;
  std::size_t next_ = 0;
};

// Plays a whole game on `world`, with the mode file holding `mode_line`, until `child`'s plan is
// done; the run ends when the game waits for a key that does not come.
inline RunResult play_game(World& world, AnsweringChild& child, std::string_view mode_line) {
  write_program_files(world, mode_line);
  world.host.play_listener = &child;
  return world.run("dovex", run_game);
}

}  // namespace qv::scenario
