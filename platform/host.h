#pragma once

// The few interfaces through which the shared services reach the host. Nothing outside
// platform/ knows how they are implemented; a program's main picks the host.

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// ---------------------------------------------------------------------------------------------
// Clock

// Monotonic time since an arbitrary start, in nanoseconds.
using Nanoseconds = std::chrono::nanoseconds;

// A deadline that never comes: a wait with it ends only by a key (or a wake).
inline constexpr Nanoseconds NO_DEADLINE = Nanoseconds::max();

// The wall-clock time of day, for seeding the random generator.
struct TimeOfDay {
  int hours = 0;       // 0..23
  int minutes = 0;     // 0..59
  int seconds = 0;     // 0..59
  int hundredths = 0;  // 0..99
};

// The local date and time, to the second, for what a person reads later.
struct DateAndTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  friend bool operator==(const DateAndTime&, const DateAndTime&) = default;
};

// What may end a wait before its deadline.
enum class WakeOn {
  // Only the deadline (or a wake() from another thread).
  Deadline,
  // A key pressed after the wait began. Keys already waiting when it began do not end it.
  NewKey,
  // Any key: the wait ends at once when a key is already waiting to be taken.
  KeyWaiting,
};

// Why a wait ended.
enum class WakeReason { Deadline, Key, Woken };

// Thrown out of Clock::wait_until and FileSystem::read when the program has been asked to end
// (by a signal such as SIGINT, SIGTERM or SIGHUP on a real host). The program's main catches
// it and runs its one shutdown path.
struct ShutdownRequested {};

class Clock {
 public:
  virtual ~Clock() = default;

  // The current monotonic time.
  virtual Nanoseconds now() = 0;

  // The current time of day.
  virtual TimeOfDay time_of_day() = 0;

  // The local date and time now.
  virtual DateAndTime date_and_time() = 0;

  // Waits, without using the processor, until `deadline` has passed or `wake_on` ends the wait.
  // Before it sleeps the host brings the screen up to date, so a burst of drawing is shown as
  // one repaint. May throw ShutdownRequested.
  virtual WakeReason wait_until(Nanoseconds deadline, WakeOn wake_on) = 0;

  // Ends a wait_until that is in progress on the program's thread. Safe to call from any
  // thread (the audio callback calls it when the sound it is waiting for has been played).
  virtual void wake() = 0;
};

// Waits until `deadline` has passed: neither a key nor a wake meant for another wait (a sound
// wait's) ends it early.
inline void sleep_until(Clock& clock, Nanoseconds deadline) {
  while (clock.now() < deadline) clock.wait_until(deadline, WakeOn::Deadline);
}

// What a wait has seen of the keys when it asks whether they end it.
enum class KeyArrival {
  // Nothing arrived: the wait asks, as it begins, about the keys already waiting.
  None,
  // Input arrived before the wait began (a host may learn of it only at the wait's first look).
  BeforeStart,
  // Input arrived after the wait began.
  AfterStart,
};

// Whether keys end a wait for `wake_on`, given `arrival`, by the rules of WakeOn: a wait for the
// deadline never, a wait for a new key on any arrival after it began, a wait for any key when
// `key_waiting()` says that a whole key waits to be taken. Every host decides by this alone;
// `key_waiting` is called only when the answer depends on it, at most once.
template <std::predicate KeyWaiting>
bool key_ends_wait(WakeOn wake_on, KeyArrival arrival, KeyWaiting key_waiting) {
  switch (wake_on) {
    case WakeOn::Deadline:
      return false;
    case WakeOn::NewKey:
      return arrival == KeyArrival::AfterStart;
    case WakeOn::KeyWaiting:
      return key_waiting();
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Screen

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 40;

// Whether a cell's text blinks.
enum class Blink { No, Yes };

// The attribute of a cell: text colour `foreground` (0..15) on `background` (0..7), blinking
// when `blink` is Yes. Cell's accessors read the three back.
constexpr std::uint8_t cell_attribute(int foreground, int background, Blink blink) {
  assert(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 7);
  return static_cast<std::uint8_t>(foreground | (background << 4) |
                                   (blink == Blink::Yes ? 0x80 : 0));
}

// One character cell: a code page 437 code and an attribute (bits 0-3 foreground, bits 4-6
// background, bit 7 blinking), made by cell_attribute and read through the accessors.
struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attribute = 7;

  // The text colour, 0..15.
  constexpr int foreground() const { return attribute & 0x0F; }
  // The background colour, 0..7.
  constexpr int background() const { return (attribute >> 4) & 0x07; }
  // Whether the text blinks: it disappears in the hidden half of the blink rhythm.
  constexpr bool blinks() const { return (attribute & 0x80) != 0; }

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cells of one page, row by row.
inline constexpr std::size_t PAGE_CELL_COUNT = std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS;
using PageCells = std::array<Cell, PAGE_CELL_COUNT>;

// The index in PageCells of the cell at `row` (1..25), `column` (1..40).
constexpr int cell_index(int row, int column) {
  return (row - 1) * SCREEN_COLUMNS + (column - 1);
}

// The cell at `row`, `column` of `cells`.
constexpr const Cell& cell_at(const PageCells& cells, int row, int column) {
  return cells[static_cast<std::size_t>(cell_index(row, column))];
}
constexpr Cell& cell_at(PageCells& cells, int row, int column) {
  return cells[static_cast<std::size_t>(cell_index(row, column))];
}

// True when any cell of `cells` blinks, so that the screen needs its blink rhythm.
constexpr bool any_blinking(const PageCells& cells) {
  return std::any_of(cells.begin(), cells.end(), [](const Cell& cell) { return cell.blinks(); });
}

// The cursor as the screen shows it.
struct CursorView {
  int row = 1;     // 1..25
  int column = 1;  // 1..40: the pending line end shows on column 40
  bool visible = false;
  int start_line = 7;  // 0..31, lines counted from the top of an 8-line cell
  int stop_line = 7;
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

// How the console keeps the screen up to date. The screen is told which page is shown and that
// it changed, never which cells: when it repaints, it compares the shown page with what it has
// drawn and draws the cells that differ.
// - show(cells) makes `cells` the shown page; the next repaint compares all of it.
// - page_changed() says that cells of the shown page changed since the last show() or
//   page_changed(); it comes once for each console operation that changed any.
// - cursor_changed(cursor) comes whenever the shown cursor differs from the one told last, and
//   after every show().
// - The screen repaints on the program's thread only: inside Clock::wait_until (before it
//   sleeps, so a burst of drawing is one repaint), at present(), and for its own blink phase
//   changes. show(), page_changed() and cursor_changed() never need to draw anything at once.
class Screen {
 public:
  virtual ~Screen() = default;

  // `cells` is now the page on the screen. The console owns the cells and keeps them at this
  // address while the page is shown; the screen reads them on the program's thread when it
  // repaints (inside Clock::wait_until).
  virtual void show(const PageCells& cells) = 0;

  // Cells of the shown page have changed; the screen finds which when it next repaints.
  virtual void page_changed() = 0;

  // The cursor has moved or changed its visibility or shape.
  virtual void cursor_changed(const CursorView& cursor) = 0;

  // Brings the display up to date now with everything reported so far: the shown page, its
  // changed cells and the cursor. Called on the program's thread right before a step that may
  // take long without a Clock::wait_until (a file operation, the start of another program), so
  // that what was drawn before it stays in view while it runs. Nothing blinks the page while the
  // program is busy: a screen that blinks by the program's own waits shows blinking cells lit
  // until the next wait. Cheap when nothing has changed; it never waits and never throws.
  virtual void present() = 0;

  // Rings the display's own bell: the console bell when there is no sound card.
  virtual void bell() = 0;

  // The program is leaving its 40-column mode: clear the screen and give the display back in the
  // state it had when the program started. Called once, on the program's one shutdown path.
  virtual void restore() = 0;

  // The program is about to start another program in its place, which takes the display over as
  // it stands: the page stays in view and nothing is given back. Called on the program's one
  // shutdown path instead of restore(); restore() follows only when that start fails. A display
  // that cannot be handed on gives it back here as restore() does.
  virtual void hand_over() { restore(); }
};

// ---------------------------------------------------------------------------------------------
// Keys

// One key press as the keyboard reports it: the character it produces (0 when none) and its
// scan code. A key with neither (Ctrl+Break, a lone Shift) has both 0.
struct KeyPress {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Scan codes of the keys that produce no character.
inline constexpr std::uint8_t SCAN_F1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t SCAN_F10 = 68;
inline constexpr std::uint8_t SCAN_F11 = 133;
inline constexpr std::uint8_t SCAN_F12 = 134;
inline constexpr std::uint8_t SCAN_HOME = 71;
inline constexpr std::uint8_t SCAN_UP = 72;
inline constexpr std::uint8_t SCAN_PAGE_UP = 73;
inline constexpr std::uint8_t SCAN_LEFT = 75;
inline constexpr std::uint8_t SCAN_RIGHT = 77;
inline constexpr std::uint8_t SCAN_END = 79;
inline constexpr std::uint8_t SCAN_DOWN = 80;
inline constexpr std::uint8_t SCAN_PAGE_DOWN = 81;
inline constexpr std::uint8_t SCAN_INSERT = 82;
inline constexpr std::uint8_t SCAN_DELETE = 83;

class Keys {
 public:
  virtual ~Keys() = default;

  // Takes the next key typed and not yet taken; nothing when none waits. Never waits.
  // Keys not taken stay typed ahead, also for the next program after a hand-over.
  virtual std::optional<KeyPress> take_key() = 0;

  // Drops every key typed and not yet taken.
  virtual void discard_type_ahead() = 0;
};

// ---------------------------------------------------------------------------------------------
// Display

// The clock, the screen and the keys of one display a program runs on (a terminal, a window of
// the window process, a web page), in one object: each host opens one, and its Host refers to
// it for all three.
class Display : public Clock, public Screen, public Keys {};

// ---------------------------------------------------------------------------------------------
// ToneOutput: the sound card.

// The note clock that times every tone: 32 periods for each of the 18.2 clock ticks a second,
// that is 5826 periods every ten seconds.
inline constexpr std::int64_t NOTE_PERIODS_PER_TEN_SECONDS = 5826;

// What a sound card tells its ToneSource when it stops pulling periods.
enum class CardState {
  // The card does not pull periods for now (its device is still opening, or was closed while
  // the player was idle): the source keeps time by the clock, as the sound would go, until the
  // card's next pull of a period.
  Waiting,
  // There is no card after all (no device could be opened, or sound is turned off): nothing can
  // be heard, so the source plays every note at once and no sound takes any time.
  Absent,
};

// The sound player as the sound card sees it.
class ToneSource {
 public:
  virtual ~ToneSource() = default;
  // Moves the player on by one note-clock period and returns the frequency in hertz that sounds
  // during that period, 0 for silence. Called on the audio thread only, 582.6 times for every
  // second of samples played. The first call after CardState::Waiting hands the timeline back
  // to the card: it goes on from the period the clock has reached.
  virtual int next_period() = 0;
  // True when the player is idle: nothing sounds and nothing is queued, so the card may close
  // its device until ToneOutput::notes_queued. Safe from any thread.
  virtual bool idle() { return false; }
  // The card has stopped pulling, for the reason given. Safe from any thread.
  virtual void card_changed(CardState /*state*/) {}
};

// An audio device that plays one square-wave voice, pulling its tones from a ToneSource. A card
// may open its device on a thread of its own, and close it while the player is idle; the source
// keeps time by the clock whenever the card does not pull.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Starts pulling periods from `source` on the audio thread, or tells it CardState::Absent;
  // `source` must stay valid until stop() has returned. Never waits for the device.
  virtual void start(ToneSource& source) = 0;
  // Stops pulling: once it returns, the source is no longer called and the device is silent.
  // Never waits for the audio library to shut down.
  virtual void stop() = 0;
  // Sounds the console bell, a short tone of the device's own, and returns at once.
  virtual void ring_bell() = 0;
  // Notes have been queued: a device closed while the player was idle opens again. Called on
  // the program's thread; returns at once.
  virtual void notes_queued() {}
};

// The sound card of a host on which nothing can be heard (sound turned off, or no device): the
// sound player plays every note at once.
class AbsentToneOutput final : public ToneOutput {
 public:
  void start(ToneSource& source) override { source.card_changed(CardState::Absent); }
  void stop() override {}
  void ring_bell() override {}
};

// Told of every entry the sound player starts and of every console bell, with the note-clock
// period (582.6 a second, counted from the program's start) at which it starts. Tests and the
// tune checker record them; the real programs have none.
class ToneListener {
 public:
  virtual ~ToneListener() = default;
  // An entry of `periods` note-clock periods starts; `frequency_hz` is 0 for silence.
  virtual void tone_started(int frequency_hz, std::int64_t start_period, int periods) = 0;
  virtual void bell_rung(std::int64_t period) = 0;
};

// ---------------------------------------------------------------------------------------------
// FileSystem and Launcher: files in the current folder, and the start of the other program.
// Both report a failure as one of the system's error numbers (platform/error_numbers.h); the
// host maps its own failures to them in one place.

// A file held open by the FileSystem.
using FileHandle = int;

enum class FileAccess {
  Read,    // an existing file, from its start
  Write,   // created, or emptied when it exists
  Append,  // created when missing; every write goes to its end
};

// The outcome of FileSystem::open: `error` 0 and the open `handle`, or the error number.
struct [[nodiscard]] FileOpened {
  int error = 0;
  FileHandle handle = -1;
};

// The outcome of a read or a write: `error` 0 or the error number, and the bytes moved.
struct [[nodiscard]] FileTransfer {
  int error = 0;
  std::size_t bytes = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The name under which `name` is found in the working folder: `name` itself when a file of
  // exactly that name exists or nothing matches, otherwise the first name that matches it
  // without regard to case. Never fails.
  virtual std::string find_name(std::string_view name) = 0;

  // Opens the file `name` (looked up as find_name does) for `access`, without waiting. Only a
  // regular file is opened (75 for anything else); one to be written or appended to is never
  // reached through a link, nor one that has other names (75 as well).
  virtual FileOpened open(std::string_view name, FileAccess access) = 0;

  // Reads up to `size` bytes into `into`; 0 bytes without error at the end of the file. May
  // throw ShutdownRequested.
  virtual FileTransfer read(FileHandle file, char* into, std::size_t size) = 0;

  // Writes all `size` bytes of `from`; a medium that holds fewer gives an error and the count
  // of bytes that were written.
  virtual FileTransfer write(FileHandle file, const char* from, std::size_t size) = 0;

  // Closes `file`; 0 or the error number. The handle is released either way.
  virtual int close(FileHandle file) = 0;
};

// How the file systems compare names for find_name: letters without regard to case (ASCII only,
// as the names the programs use are), everything else byte for byte.
inline bool names_match_without_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The outcome of Launcher::find_program: `error` 0 and the `path` to start, or the error number.
struct [[nodiscard]] ProgramFound {
  int error = 0;
  std::string path;
};

class Launcher {
 public:
  virtual ~Launcher() = default;

  // Looks for program `name` beside the running program's own executable (never in the current
  // folder), without opening it: 53 when it is missing, 75 when it is no program that can be
  // started.
  virtual ProgramFound find_program(std::string_view name) = 0;

  // Starts the program at `path` in place of the running one, without arguments. A launcher
  // that replaces the process returns only when that fails, with the error number of the
  // failure; one that only records the start (tests) returns 0.
  virtual int start(const std::string& path) = 0;
};

// ---------------------------------------------------------------------------------------------
// PlayListener: what happens in play, in the game and in the menu, told in the programs' own terms
// as it happens, for those who follow play beside the screen: the progress record, a host's
// announcer for a screen reader, the tests' log.

// The problems a game poses, as the menu's choice gave them.
enum class ProblemMix { Addition, Subtraction, Mixed };

// A problem as it stands on its rung, waiting for its answer.
struct PosedProblem {
  int first_number = 0;   // 0..9
  char operation = '+';   // '+' or '-'
  int second_number = 0;  // 0..9
  int right_answer = 0;   // 0..9
  int rung = 1;           // 1 (the bottom rung) .. 10 (the top rung)
  ProblemMix mix = ProblemMix::Addition;
  friend bool operator==(const PosedProblem&, const PosedProblem&) = default;
};

// What the game made of a digit typed for a problem.
enum class AnswerMeaning {
  Right,        // at the first or the second try: the problem is finished, counted right
  FirstWrong,   // the digit blinks and a second try follows
  SecondWrong,  // the problem is finished, counted missed; the right result is shown
};

// A digit typed for the problem posed last, as the game judged it.
struct GivenAnswer {
  int digit = 0;       // 0..9
  int try_number = 1;  // 1 or 2
  AnswerMeaning meaning = AnswerMeaning::Right;
  friend bool operator==(const GivenAnswer&, const GivenAnswer&) = default;
};

// The SCORE box and the count box as the game has just written them.
struct ShownScore {
  int percent = 0;         // the whole percentage the SCORE box shows, 0..100
  int answered_count = 0;  // the problems finished, as the count box shows them
  friend bool operator==(const ShownScore&, const ShownScore&) = default;
};

// Told of each event of play on the program's thread, right when it happens and before anything
// that takes time follows it (a tune, a pause, a key wait). A listener never changes what the
// child sees, hears or types, and throws nothing but the host's ShutdownRequested. Each event does
// nothing unless a listener takes it, so that listeners take only the events they need and new
// events can be told to all. Texts are the code page 437 bytes the screen shows, valid for the
// call only.
class PlayListener {
 public:
  virtual ~PlayListener() = default;
  // `problem` is on its rung; the game now waits for its answer.
  virtual void problem_posed(const PosedProblem& /*problem*/) {}
  // `answer` was typed for the problem posed last, and judged.
  virtual void answer_given(const GivenAnswer& /*answer*/) {}
  // A problem was finished, and the two boxes show `score`.
  virtual void score_shown(const ShownScore& /*score*/) {}
  // The top rung was answered right: the reward tune begins.
  virtual void reward_started() {}
  // "Working!" shows while the next reward tune is loaded.
  virtual void working_notice_shown() {}
  // Help page `number` (1..3) is shown, its rows of text `lines` (empty rows left out, its prompt
  // last); the game waits for F1.
  virtual void help_page_shown(int /*number*/, std::span<const std::string_view> /*lines*/) {}
  // The help pages have been paged through: the game page is back, with its problem waiting.
  virtual void help_closed() {}
  // Error `error_number` is explained by `lines` (none for an error the page has no words for),
  // and a key is awaited.
  virtual void error_shown(int /*error_number*/, std::span<const std::string_view> /*lines*/) {}
  // The menu shows its `choices` and waits for a key at `prompt`.
  virtual void menu_shown(std::span<const std::string_view> /*choices*/,
                          std::string_view /*prompt*/) {}
  // The menu refused a key with `message`; its prompt comes back after a pause.
  virtual void choice_refused(std::string_view /*message*/) {}
  // "Please Wait!" shows while one program gives way to the other, and at the game's start.
  virtual void please_wait_shown() {}
};

// Whether the game keeps the progress record in the folder of its files.
enum class KeepProgress { No, Yes };

// ---------------------------------------------------------------------------------------------
// Outcome: the steps of a program's start that can fail (reading the font, making the user's
// folder, opening the window, the display and the host). None throws past its module: each
// returns its Outcome, and the program's main says the problem and decides what comes next.

// What a step of a program's start made, or why it could not, in words for a person: `made`
// holds the result exactly when `problem` is empty. The problem's first line says what went
// wrong; each further line, after a '\n', says what to do or names the file concerned, which is
// how print_error lays them out.
template <typename Made>
struct [[nodiscard]] Outcome {
  std::optional<Made> made;
  std::string problem;
};

// ---------------------------------------------------------------------------------------------

// Everything a program needs from its host. `tone_output` is the sound card (an
// AbsentToneOutput when nothing can be heard); null only in tests and tools, where the player
// keeps time by the clock as a card would. `tone_listener` is null outside tests and tools.
// `play_listener` is the host's own listener of play, null when the host has none.
// `keep_progress` says whether the game keeps its progress record among `files`: the real hosts
// do unless told not to, tests and tools only when they ask for it.
struct Host {
  Clock& clock;
  Screen& screen;
  Keys& keys;
  ToneOutput* tone_output;
  FileSystem& files;
  Launcher& launcher;
  ToneListener* tone_listener = nullptr;
  PlayListener* play_listener = nullptr;
  KeepProgress keep_progress = KeepProgress::No;
};

}  // namespace qv
