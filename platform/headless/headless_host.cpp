#include "platform/headless/headless_host.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <sstream>
#include <string>
#include <utility>
#include <variant>

#include "platform/look/cp437.h"

namespace qv {

namespace {

constexpr long long HUNDREDTHS_PER_DAY = 24LL * 60 * 60 * 100;

}  // namespace

long long HeadlessClock::hundredths_since_start_date() const {
  const long long start_hundredths =
      ((start_of_day_.hours * 60LL + start_of_day_.minutes) * 60 + start_of_day_.seconds) * 100 +
      start_of_day_.hundredths;
  return start_hundredths + now_.count() / 10'000'000;
}

void HeadlessClock::set_date(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  assert(date.ok());
  start_date_ = date;
}

DateAndTime HeadlessClock::date_and_time() {
  const long long since = hundredths_since_start_date();
  const TimeOfDay time = time_of_day();
  const std::chrono::year_month_day date{start_date_ +
                                         std::chrono::days{since / HUNDREDTHS_PER_DAY}};
  return DateAndTime{.year = static_cast<int>(date.year()),
                     .month = static_cast<int>(static_cast<unsigned>(date.month())),
                     .day = static_cast<int>(static_cast<unsigned>(date.day())),
                     .hours = time.hours,
                     .minutes = time.minutes,
                     .seconds = time.seconds};
}

TimeOfDay HeadlessClock::time_of_day() {
  const long long hundredths = hundredths_since_start_date() % HUNDREDTHS_PER_DAY;
  TimeOfDay time;
  time.hundredths = static_cast<int>(hundredths % 100);
  time.seconds = static_cast<int>(hundredths / 100 % 60);
  time.minutes = static_cast<int>(hundredths / 6000 % 60);
  time.hours = static_cast<int>(hundredths / 360000);
  return time;
}

void HeadlessClock::advance(Nanoseconds by) {
  now_ += by;
  if (keys_ != nullptr) keys_->deliver_due(now_);
}

WakeReason HeadlessClock::wait_until(Nanoseconds deadline, WakeOn wake_on) {
  assert(keys_ != nullptr);
  if (screen_ != nullptr) screen_->present();
  keys_->deliver_due(now_);
  if (key_ends_wait(wake_on, KeyArrival::None, [this] { return keys_->key_waiting(); })) {
    return WakeReason::Key;
  }
  // The next scripted key falls due after the wait began, and waits to be taken once it has come.
  const Nanoseconds next_key = keys_->next_key_time();
  if (next_key != NO_DEADLINE && next_key <= deadline &&
      key_ends_wait(wake_on, KeyArrival::AfterStart, [] { return true; })) {
    now_ = std::max(now_, next_key);
    keys_->deliver_due(now_);
    return WakeReason::Key;
  }
  if (deadline == NO_DEADLINE) throw ScriptExhausted{};
  now_ = std::max(now_, deadline);
  keys_->deliver_due(now_);
  return WakeReason::Deadline;
}

void HeadlessScreen::present() {
  ++presents_;
  // A display that has been given back shows nothing of the program any more.
  if (restored_) return;
  presented_ = shown();
}

std::optional<KeyPress> HeadlessKeys::take_key() {
  if (typed_.empty()) return std::nullopt;
  KeyPress key = typed_.front();
  typed_.pop_front();
  return key;
}

void HeadlessKeys::press_at(Nanoseconds at, KeyPress key) {
  scripted_.emplace(at, key);
}

bool HeadlessKeys::deliver_due(Nanoseconds now) {
  bool delivered = false;
  while (!scripted_.empty() && scripted_.begin()->first <= now) {
    typed_.push_back(scripted_.begin()->second);
    scripted_.erase(scripted_.begin());
    delivered = true;
  }
  return delivered;
}

Nanoseconds HeadlessKeys::next_key_time() const {
  return scripted_.empty() ? NO_DEADLINE : scripted_.begin()->first;
}

KeyPress character_key(char character) {
  return KeyPress{static_cast<std::uint8_t>(character), 0x10};
}

KeyPress scan_key(std::uint8_t scan_code) {
  return KeyPress{0, scan_code};
}

std::string cp437_to_utf8(std::uint8_t code) {
  return utf8_of(cp437_to_unicode(code));
}

std::string page_bytes(const PageCells& cells, int row) {
  std::string out;
  for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
    out += static_cast<char>(cell_at(cells, row, column).code);
  }
  return out;
}

std::string page_text(const PageCells& cells, int row) {
  std::string out;
  for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
    out += cp437_to_utf8(cell_at(cells, row, column).code);
  }
  return out;
}

int attribute_at(const PageCells& cells, int row, int column) {
  return cell_at(cells, row, column).attribute;
}

std::string page_dump(const PageCells& cells) {
  std::ostringstream out;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    out << (row < 10 ? " " : "") << row << " |" << page_text(cells, row) << "|\n";
  }
  return out.str();
}

namespace {

// The UTF-8 text of the code page 437 bytes of `text`.
std::string utf8_of_bytes(std::string_view text) {
  std::string out;
  for (const char byte : text) out += cp437_to_utf8(static_cast<std::uint8_t>(byte));
  return out;
}

std::string notice_name(const ShownNotice& notice) {
  switch (notice.kind) {
    case ShownNotice::Kind::Reward:
      return "reward";
    case ShownNotice::Kind::WorkingNotice:
      return "Working!";
    case ShownNotice::Kind::HelpPage:
      return "help page " + std::to_string(notice.number);
    case ShownNotice::Kind::HelpClosed:
      return "help closed";
    case ShownNotice::Kind::Error:
      return "error " + std::to_string(notice.number);
    case ShownNotice::Kind::Menu:
      return "menu";
    case ShownNotice::Kind::ChoiceRefused:
      return "choice refused";
    case ShownNotice::Kind::PleaseWait:
      return "Please Wait!";
  }
  return "?";
}

std::string meaning_name(AnswerMeaning meaning) {
  switch (meaning) {
    case AnswerMeaning::Right:
      return "right";
    case AnswerMeaning::FirstWrong:
      return "first wrong";
    case AnswerMeaning::SecondWrong:
      return "second wrong";
  }
  return "?";
}

}  // namespace

std::string describe(const PlayEvent& event) {
  if (const auto* problem = std::get_if<PosedProblem>(&event)) {
    return "problem " + std::to_string(problem->first_number) + problem->operation +
           std::to_string(problem->second_number) + " on rung " + std::to_string(problem->rung);
  }
  if (const auto* answer = std::get_if<GivenAnswer>(&event)) {
    return "answer " + std::to_string(answer->digit) + " at try " +
           std::to_string(answer->try_number) + ": " + meaning_name(answer->meaning);
  }
  if (const auto* score = std::get_if<ShownScore>(&event)) {
    return "score " + std::to_string(score->percent) + "% of " +
           std::to_string(score->answered_count);
  }
  const auto& notice = std::get<ShownNotice>(event);
  std::string out = notice_name(notice);
  for (std::size_t index = 0; index < notice.lines.size(); ++index) {
    out += (index == 0 ? ": " : " | ") + notice.lines[index];
  }
  return out;
}

void HeadlessPlayLog::menu_shown(std::span<const std::string_view> choices,
                                 std::string_view prompt) {
  std::vector<std::string_view> lines(choices.begin(), choices.end());
  lines.push_back(prompt);
  notice(ShownNotice::Kind::Menu, 0, lines);
}

std::vector<std::string> HeadlessPlayLog::descriptions() const {
  std::vector<std::string> out;
  out.reserve(events_.size());
  for (const PlayEvent& event : events_) out.push_back(describe(event));
  return out;
}

void HeadlessPlayLog::notice(ShownNotice::Kind kind, int number,
                             std::span<const std::string_view> lines) {
  ShownNotice shown{.kind = kind, .number = number, .lines = {}};
  for (const std::string_view line : lines) shown.lines.push_back(utf8_of_bytes(line));
  events_.emplace_back(std::move(shown));
}

}  // namespace qv
