#include "platform/web/web_announcer.h"

#include <utility>

#include "platform/web/web_screen_text.h"

namespace qv {

namespace {

bool is_capital(char character) {
  return character >= 'A' && character <= 'Z';
}

// `word` written small when it is all capitals and longer than one letter.
std::string small_when_capitals(std::string word) {
  if (word.size() < 2) return word;
  for (const char character : word) {
    if (!is_capital(character)) return word;
  }
  for (char& character : word) character = static_cast<char>(character - 'A' + 'a');
  return word;
}

// The words of the "Please Wait!" notice.
constexpr std::string_view PLEASE_WAIT_WORDS = "Please wait!";

// `count` squares, in words: "no squares", "1 square", "7 squares".
std::string squares(int count) {
  if (count == 0) return "no squares";
  return std::to_string(count) + (count == 1 ? " square" : " squares");
}

// "7 plus 2", "7 minus 2".
std::string problem_words(const PosedProblem& problem) {
  return std::to_string(problem.first_number) + (problem.operation == '-' ? " minus " : " plus ") +
         std::to_string(problem.second_number);
}

// `lines` spoken one after the other, parted by blanks: the screen's rows run on into each other.
std::string spoken_lines(std::span<const std::string_view> lines) {
  std::string out;
  for (const std::string_view line : lines) {
    const std::string words = spoken_line(line);
    if (words.empty()) continue;
    if (!out.empty()) out += ' ';
    out += words;
  }
  return out;
}

}  // namespace

std::string spoken_line(std::string_view line) {
  const std::string text = readable_text(line);
  // Words and the signs between them, with each run of dots a comma and arrows left out.
  std::string out;
  std::string word;
  const auto end_word = [&] {
    if (word.empty()) return;
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += small_when_capitals(std::move(word));
    word.clear();
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char character = text[at];
    if (character == ' ') {
      end_word();
      continue;
    }
    if (character == '.' && at + 1 < text.size() && text[at + 1] == '.') {
      while (at + 1 < text.size() && text[at + 1] == '.') ++at;
      end_word();
      out += ',';
      continue;
    }
    if (character == '-' && at + 1 < text.size() && text[at + 1] == '>') {
      end_word();
      ++at;
      continue;
    }
    if ((character == ',' || character == ':') && word.empty()) {
      // A sign after a blank belongs to the word before it: "2 , 3" reads "2, 3".
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += character;
      continue;
    }
    word += character;
  }
  end_word();
  while (!out.empty() && (out.back() == ':' || out.back() == ',' || out.back() == ' ')) {
    out.pop_back();
  }
  return out;
}

std::string counting_words(const PosedProblem& problem) {
  const int first = problem.first_number;
  const int second = problem.second_number;
  if (problem.operation != '-') {
    if (first == 0 && second == 0) return squares(0);
    return squares(first) + " and " + squares(second);
  }
  // The left column holds the first number; the right one, beside its top squares, the second.
  if (first == 0) return squares(0);
  const std::string left = squares(first) + " on the left";
  if (second == 0) return left + ", and none on the right";
  std::string beside;
  if (second == first) {
    beside = first == 1 ? "beside it" : "beside each of them";
  } else {
    beside = second == 1 ? "beside the top one" : "beside the top " + std::to_string(second);
  }
  return left + ", and " + squares(second) + " on the right " + beside;
}

WebAnnouncer::WebAnnouncer(Say say) : say_(std::move(say)) {}

void WebAnnouncer::say(std::string words) {
  say_(words);
  last_said_ = std::move(words);
}

void WebAnnouncer::problem_posed(const PosedProblem& problem) {
  problem_ = problem;
  say(problem_words(problem));
}

void WebAnnouncer::answer_given(const GivenAnswer& answer) {
  const std::string digit = std::to_string(answer.digit);
  switch (answer.meaning) {
    case AnswerMeaning::Right:
      say(digit + ", right");
      return;
    case AnswerMeaning::FirstWrong:
      say(digit + ", try again");
      return;
    case AnswerMeaning::SecondWrong:
      say(problem_ ? digit + ", the answer is " + std::to_string(problem_->right_answer) : digit);
      return;
  }
}

void WebAnnouncer::score_shown(const ShownScore& score) {
  say("score " + std::to_string(score.percent) + " percent, " +
      std::to_string(score.answered_count) +
      (score.answered_count == 1 ? " problem" : " problems") + " answered");
}

void WebAnnouncer::reward_started() {
  say("You reached the top! Here is a song.");
}

void WebAnnouncer::working_notice_shown() {
  say("Working!");
}

void WebAnnouncer::help_page_shown(int number, std::span<const std::string_view> lines) {
  say("Help page " + std::to_string(number) + " of 3. " + spoken_lines(lines));
}

void WebAnnouncer::help_closed() {
  say(problem_ ? "Back to the game: " + problem_words(*problem_) : "Back to the game");
}

void WebAnnouncer::error_shown(int /*error_number*/, std::span<const std::string_view> lines) {
  const std::string words = spoken_lines(lines);
  say(words.empty() ? "Something went wrong. Press any key." : words);
}

void WebAnnouncer::menu_shown(std::span<const std::string_view> choices, std::string_view prompt) {
  problem_.reset();
  std::string words;
  for (const std::string_view choice : choices) words += spoken_line(choice) + ". ";
  say(words + spoken_line(prompt));
}

void WebAnnouncer::choice_refused(std::string_view message) {
  say(spoken_line(message));
}

void WebAnnouncer::please_wait_shown() {
  problem_.reset();
  // The game shows the notice again as it starts, where the menu has just shown it.
  if (last_said_ != PLEASE_WAIT_WORDS) say(std::string(PLEASE_WAIT_WORDS));
}

void WebAnnouncer::count_squares() {
  say(problem_ ? counting_words(*problem_) : "There are no squares to count now.");
}

}  // namespace qv
