#pragma once

// The host in a web page (WebAssembly): the page drawn by the cell rasteriser onto a canvas, the
// keys of the page's keyboard and touch pad, the sound card through Web Audio, the program folder
// in memory, and both programs in the one page. For a screen reader the page also holds the shown
// page as text and says what happens in play. A wait suspends the program (the browser's event
// loop runs on) and resumes it on a key, a wake or the deadline.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard/key_table.h"
#include "platform/pixels/cell_raster.h"
#include "platform/pixels/psf_font.h"
#include "platform/web/web_announcer.h"
#include "platform/web/web_files.h"
#include "platform/web/web_launcher.h"

namespace qv {

class WebToneOutput;

class WebHost final : public Display {
 public:
  // Takes the program folder the page loaded (the font among it) and the names of the programs
  // the page holds; when the font is missing or cannot be used, the problem says so.
  static Outcome<std::unique_ptr<WebHost>> open(std::vector<std::string> programs);
  // The page lets go of the host: its keys no longer reach it, and its audio stops.
  ~WebHost() override;

  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Everything a program run needs, valid as long as this WebHost.
  Host& host() { return host_; }
  PageLauncher& launcher() { return launcher_; }

  // Clock
  Nanoseconds now() override;
  TimeOfDay time_of_day() override;
  DateAndTime date_and_time() override;
  // Repaints what changed, then suspends the program until the deadline, a wake, or a key when
  // `wake_on` asks for one; blink changes are drawn meanwhile. Never throws ShutdownRequested: a
  // page simply goes away.
  WakeReason wait_until(Nanoseconds deadline, WakeOn wake_on) override;
  void wake() override;

  // Screen
  void show(const PageCells& cells) override;
  void page_changed() override;
  void cursor_changed(const CursorView& cursor) override;
  // Draws what changed onto the canvas; the browser shows it once the program next waits.
  void present() override;
  void bell() override;
  void restore() override;

  // Keys
  std::optional<KeyPress> take_key() override;
  void discard_type_ahead() override;

  // Tells the page which program runs now, and that none runs any more (with the last one's
  // exit code).
  static void program_starting(const std::string& name);
  static void programs_ended(int exit_code);

  // A key-down of the page (keyboard or pad); true when it is a key of the programs, whose
  // default action the page then prevents.
  bool key_down(const std::string& code, const std::string& key, KeyModifiers modifiers);

  // Draws the whole canvas anew, each pixel of the page a square of `step` x `step` canvas
  // pixels (at least 1), as the page's canvas now has them; the page scales the canvas from there.
  void set_canvas_step(int step);

  // The page's "count" button: says what the counting squares of the last problem show.
  void count_squares() { announcer_.count_squares(); }

 private:
  // The host of the page's `files` and `programs`, drawing with `font`; open() makes it.
  WebHost(MemoryFileSystem files, const ConsoleFont& font, std::vector<std::string> programs);

  // Brings the canvas up to date with the shown page, the blink phase and the cursor, and the
  // page's text with the shown page when that may have changed.
  void repaint();
  // Hands the rectangle of the page's pixels given (in page pixels) to the canvas, magnified.
  void present_pixels(int x_px, int y_px, int width_px, int height_px);

  MemoryFileSystem files_;
  PageLauncher launcher_;
  std::unique_ptr<CellRaster> raster_;
  std::unique_ptr<WebToneOutput> tone_output_;
  // Says what happens in play in the page's live region: the host's listener of play.
  WebAnnouncer announcer_;
  Host host_;

  const PageCells* shown_ = nullptr;
  PageCells blank_{};
  CursorView cursor_;
  // Canvas pixels to a page pixel, across and down.
  int canvas_step_;
  // The rectangle of canvas pixels handed to the canvas last, red, green, blue, alpha a byte
  // each, as the canvas takes them: only what changed, so that the browser copies no more.
  std::vector<std::uint32_t> presented_;
  bool blinking_ = false;  // something on the page changes with the blink phase
  // The shown page's text as the page holds it, and whether the page may have changed since it
  // was read: a blink phase changes no text, so a repaint for one reads nothing.
  std::string screen_text_;
  bool text_stale_ = true;

  std::deque<KeyPress> typed_;
  bool sleeping_ = false;
  WakeOn sleeping_wake_on_ = WakeOn::Deadline;
  bool key_arrived_ = false;
  bool woken_ = false;
};

}  // namespace qv
