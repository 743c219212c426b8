// The SCORE box and the count box: the share of finished problems answered right, as a whole
// percentage, and the number of problems finished.

#include <cmath>

#include "game/game.h"

namespace qv {

void update_score(Game& game) {
  GameState& state = game.state;
  if (state.skip_score == 1) {
    state.skip_score = 0;
    return;
  }
  state.answered_count = state.answered_count + 1;
  if (state.problem_missed == 0) state.right_count = state.right_count + 1;
  // Two single-precision steps, each result kept in single precision, as the boxes show them.
  state.score_percent = state.right_count / state.answered_count;
  state.score_percent = state.score_percent * 100.0F;

  TextConsole& console = game.console();
  console.set_color(BLUE, GREEN);
  console.locate(5, 31);
  console.print_number("###", state.score_percent, LineEnd::Yes);
  console.set_color(GREEN, RED);
  console.locate(9, 32);
  console.print_number("###", state.answered_count, LineEnd::Yes);

  // The numbers as the boxes show them: rounded on their decimal digits, a half upwards.
  const ShownScore score{.percent = static_cast<int>(std::lround(state.score_percent)),
                         .answered_count = static_cast<int>(std::lround(state.answered_count))};
  game.tell_listeners([&score](PlayListener& listener) { listener.score_shown(score); });
}

}  // namespace qv
