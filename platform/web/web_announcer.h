#pragma once

// What happens in play, in words that a child's screen reader speaks: the page's live region says
// them beside the picture of the screen.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace qv {

// The words of `line`, a line of the screen in code page 437 bytes: its frame and block glyphs
// dropped, a run of dots (the menu's "1..") read as a comma, arrows and a closing colon left out,
// words in capitals written small (so that they are read, not spelt), blanks folded.
std::string spoken_line(std::string_view line);

// What the counting squares beside `problem` show: "7 squares and 2 squares" for an addition's
// two groups, the left column and the right one beside its top squares for a subtraction.
std::string counting_words(const PosedProblem& problem);

// The page's listener of play: each event becomes a short sentence, handed to `say` as it
// happens; count_squares() says what the squares of the last problem posed show.
class WebAnnouncer final : public PlayListener {
 public:
  using Say = std::function<void(const std::string& words)>;
  explicit WebAnnouncer(Say say);

  void problem_posed(const PosedProblem& problem) override;
  void answer_given(const GivenAnswer& answer) override;
  void score_shown(const ShownScore& score) override;
  void reward_started() override;
  void working_notice_shown() override;
  void help_page_shown(int number, std::span<const std::string_view> lines) override;
  void help_closed() override;
  void error_shown(int error_number, std::span<const std::string_view> lines) override;
  void menu_shown(std::span<const std::string_view> choices, std::string_view prompt) override;
  void choice_refused(std::string_view message) override;
  void please_wait_shown() override;

  // Says what the counting squares of the last problem posed show; when the game shows none (no
  // problem yet, the menu, a hand-over), that there is nothing to count.
  void count_squares();

 private:
  // Hands `words` to say_, noting them as the last words said.
  void say(std::string words);

  Say say_;
  // The problem posed last, until the game gives way to the menu.
  std::optional<PosedProblem> problem_;
  std::string last_said_;
};

}  // namespace qv
