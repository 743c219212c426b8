#pragma once

// The host of the tests: a virtual clock that jumps straight to the next deadline or scripted
// key, scripted key presses at given times, and the screen kept as readable cells, both as the
// console holds them and as they were last brought up to date.

#include <chrono>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host.h"

namespace qv {

// Thrown when a program waits for a key and the script has none left: the scenario is over.
struct ScriptExhausted {};

class HeadlessClock final : public Clock {
 public:
  Nanoseconds now() override { return now_; }
  TimeOfDay time_of_day() override;
  // The start date at the time of day, both run on with the virtual clock.
  DateAndTime date_and_time() override;
  WakeReason wait_until(Nanoseconds deadline, WakeOn wake_on) override;
  void wake() override {}

  // The time of day at virtual time 0; the time of day then runs on with the virtual clock.
  void set_time_of_day(TimeOfDay start) { start_of_day_ = start; }

  // The date at virtual time 0 (`month` 1..12, `day` 1..31); the date turns with the time of day.
  void set_date(int year, int month, int day);

  // Lets the virtual time pass (as a busy program would), delivering the keys that fall due.
  void advance(Nanoseconds by);

  // Where the clock delivers due keys.
  void attach_keys(class HeadlessKeys* keys) { keys_ = keys; }

  // The screen that every wait brings up to date first, as a real host's does; none by default.
  void attach_screen(Screen* screen) { screen_ = screen; }

 private:
  // The time of day now as hundredths of a second since midnight of the start date.
  long long hundredths_since_start_date() const;

  Nanoseconds now_{0};
  TimeOfDay start_of_day_{10, 0, 0, 0};
  // A Monday.
  std::chrono::sys_days start_date_{std::chrono::year{2027} / 1 / 4};
  class HeadlessKeys* keys_ = nullptr;
  Screen* screen_ = nullptr;
};

class HeadlessKeys final : public Keys {
 public:
  std::optional<KeyPress> take_key() override;
  void discard_type_ahead() override { typed_.clear(); }

  // Scripts `key` to be pressed at virtual time `at`.
  void press_at(Nanoseconds at, KeyPress key);

  // Moves the scripted keys due by `now` into the typed-ahead queue; true when any came.
  bool deliver_due(Nanoseconds now);

  // The time of the next scripted key, or NO_DEADLINE.
  Nanoseconds next_key_time() const;

  bool key_waiting() const { return !typed_.empty(); }
  std::size_t keys_waiting() const { return typed_.size(); }
  bool script_empty() const { return scripted_.empty(); }

 private:
  std::multimap<Nanoseconds, KeyPress> scripted_;
  std::deque<KeyPress> typed_;
};

class HeadlessScreen final : public Screen {
 public:
  void show(const PageCells& cells) override { shown_ = &cells; }
  void page_changed() override {}
  void cursor_changed(const CursorView& cursor) override { cursor_ = cursor; }
  // Keeps a copy of the last page shown, since the console that owns the cells goes away
  // after the shutdown.
  void restore() override {
    keep_last_shown();
    restored_ = true;
    presented_ = blank_;
  }
  // The same, with what was presented left in view for the next program.
  void hand_over() override {
    keep_last_shown();
    handed_over_ = true;
  }
  void bell() override { ++bells_; }
  void present() override;

  // What the screen shows now (blank before the first show()).
  const PageCells& shown() const { return shown_ != nullptr ? *shown_ : blank_; }
  const CursorView& cursor() const { return cursor_; }
  bool restored() const { return restored_; }
  bool handed_over() const { return handed_over_; }
  int bells() const { return bells_; }

  // What a display that is repainted only when asked would show: the shown page as present()
  // (or a wait of a clock this screen is attached to) last took it; blank before that, and again
  // once the display has been given back.
  const PageCells& presented() const { return presented_; }
  int presents() const { return presents_; }  // present() calls, the clock's included

 private:
  void keep_last_shown() {
    if (shown_ == &last_shown_) return;
    last_shown_ = shown();
    shown_ = &last_shown_;
  }

  PageCells blank_{};
  PageCells last_shown_{};
  const PageCells* shown_ = nullptr;
  CursorView cursor_;
  bool restored_ = false;
  bool handed_over_ = false;
  int bells_ = 0;
  PageCells presented_{};
  int presents_ = 0;
};

// One entry the sound player started.
struct PlayedTone {
  int frequency_hz = 0;  // 0 for silence
  std::int64_t start_period = 0;
  int periods = 0;
  friend bool operator==(const PlayedTone&, const PlayedTone&) = default;
};

// Records what the sound player plays, for assertions.
class HeadlessToneLog final : public ToneListener {
 public:
  void tone_started(int frequency_hz, std::int64_t start_period, int periods) override {
    tones_.push_back({frequency_hz, start_period, periods});
  }
  void bell_rung(std::int64_t period) override { bells_.push_back(period); }

  const std::vector<PlayedTone>& tones() const { return tones_; }
  const std::vector<std::int64_t>& bells() const { return bells_; }
  void clear() {
    tones_.clear();
    bells_.clear();
  }

 private:
  std::vector<PlayedTone> tones_;
  std::vector<std::int64_t> bells_;
};

// An event of play that shows a page or a notice, as the log keeps it: which one, its number (the
// help page's 1..3, the error's number; 0 for the others) and its lines in UTF-8 (the menu's
// choices, then its prompt).
struct ShownNotice {
  enum class Kind {
    Reward,
    WorkingNotice,
    HelpPage,
    HelpClosed,
    Error,
    Menu,
    ChoiceRefused,
    PleaseWait,
  };
  Kind kind = Kind::PleaseWait;
  int number = 0;
  std::vector<std::string> lines;
  friend bool operator==(const ShownNotice&, const ShownNotice&) = default;
};

// One event of play as the program told it.
using PlayEvent = std::variant<PosedProblem, GivenAnswer, ShownScore, ShownNotice>;

// `event` in a line for a person: "problem 3+4 on rung 1", "answer 7 at try 1: right",
// "score 100% of 1", "help page 2: the right number of the problem. | ...", "Please Wait!".
std::string describe(const PlayEvent& event);

// Records what the programs tell of their play, in order, for assertions.
class HeadlessPlayLog final : public PlayListener {
 public:
  void problem_posed(const PosedProblem& problem) override { events_.emplace_back(problem); }
  void answer_given(const GivenAnswer& answer) override { events_.emplace_back(answer); }
  void score_shown(const ShownScore& score) override { events_.emplace_back(score); }
  void reward_started() override { notice(ShownNotice::Kind::Reward); }
  void working_notice_shown() override { notice(ShownNotice::Kind::WorkingNotice); }
  void help_page_shown(int number, std::span<const std::string_view> lines) override {
    notice(ShownNotice::Kind::HelpPage, number, lines);
  }
  void help_closed() override { notice(ShownNotice::Kind::HelpClosed); }
  void error_shown(int error_number, std::span<const std::string_view> lines) override {
    notice(ShownNotice::Kind::Error, error_number, lines);
  }
  void menu_shown(std::span<const std::string_view> choices, std::string_view prompt) override;
  void choice_refused(std::string_view message) override {
    notice(ShownNotice::Kind::ChoiceRefused, 0, std::span(&message, 1));
  }
  void please_wait_shown() override { notice(ShownNotice::Kind::PleaseWait); }

  const std::vector<PlayEvent>& events() const { return events_; }
  // Every event described, in order.
  std::vector<std::string> descriptions() const;
  void clear() { events_.clear(); }

 private:
  void notice(ShownNotice::Kind kind, int number = 0, std::span<const std::string_view> lines = {});

  std::vector<PlayEvent> events_;
};

// Key presses of the PC keyboard, for scripts.
KeyPress character_key(char character);     // a key that produces `character`
KeyPress scan_key(std::uint8_t scan_code);  // a key that produces no character
inline constexpr KeyPress KEY_ESC{27, 1};
inline constexpr KeyPress KEY_ENTER{13, 28};
inline constexpr KeyPress KEY_F1{0, SCAN_F1};
inline constexpr KeyPress KEY_F2{0, SCAN_F1 + 1};
inline constexpr KeyPress KEY_F10{0, SCAN_F10};
inline constexpr KeyPress KEY_NO_CODE{0, 0};  // Ctrl+Break, a lone Shift

// The text of `row` (1..25) of a page as it would be read: code page 437 codes above 127 shown
// as their Unicode characters, in UTF-8.
std::string page_text(const PageCells& cells, int row);

// The code page 437 bytes of `row`, unconverted.
std::string page_bytes(const PageCells& cells, int row);

// The attribute of the cell at `row`, `column`.
int attribute_at(const PageCells& cells, int row, int column);

// All 25 rows, numbered, for failure messages.
std::string page_dump(const PageCells& cells);

// The Unicode character (UTF-8) that shows code page 437 code `code`.
std::string cp437_to_utf8(std::uint8_t code);

}  // namespace qv
