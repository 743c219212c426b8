#include "platform/web/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/pixels/page_scale.h"
#include "platform/posix/local_time.h"
#include "platform/sound/square_wave_synth.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_screen_text.h"

// The browser side (web_host_library.js).
extern "C" {
double qv_web_now_ms();
void qv_web_sleep(double timeout_ms);
void qv_web_request_resume();
void qv_web_present(const void* pixels, int x, int y, int width, int height);
int qv_web_canvas_step();
void qv_web_ready(qv::WebHost* host);
void qv_web_program_started(const char* name);
void qv_web_programs_ended(int exit_code);
void qv_web_load_files(qv::MemoryFileSystem* files);
void qv_web_keep_file(const char* name, const char* data, int size, int unchanged);
int qv_web_audio_available();
void qv_web_host_closed();
void qv_web_screen_text(const char* text);
void qv_web_announce(const char* words);
void qv_web_audio_open(qv::WebToneOutput* output, int sample_rate_hz, int frames);
void qv_web_audio_wake();
void qv_web_audio_close(qv::WebToneOutput* output);
int qv_web_sound_muted();
}

namespace qv {

namespace {

// The console font, as the page hands it over: unpacked, under its file name in the page's folder.
constexpr char FONT_FILE[] = QV_FONT_FILE_NAME;
constexpr int AUDIO_BLOCK_FRAMES = 1024;  // about 21 ms at 48 kHz

// The modifier bits the page sends with a key-down.
constexpr int MODIFIER_SHIFT = 1;
constexpr int MODIFIER_CONTROL = 2;
constexpr int MODIFIER_ALT = 4;

// 0x00RRGGBB as the canvas's bytes red, green, blue, alpha in little-endian memory.
std::uint32_t canvas_pixel(Pixel pixel) {
  return 0xFF000000U | (pixel & 0xFFU) << 16 | (pixel & 0xFF00U) | (pixel >> 16 & 0xFFU);
}

}  // namespace

// The sound card of the page: the audio node pulls blocks of samples rendered by the voice from
// the sound player's note-clock periods. Audio starts only with the first key or touch: until the
// node has pulled, the sound keeps time by the clock. The page suspends its audio while the
// player stays idle and resumes it as soon as notes are queued; the notes wait for it then, so
// that even the shortest sound after a pause is heard whole. With the page's sound switched off
// the card is absent, as with --mute: nothing is pulled and no sound takes any time.
class WebToneOutput final : public ToneOutput {
 public:
  WebToneOutput() : muted_(qv_web_sound_muted() != 0), samples_(AUDIO_BLOCK_FRAMES * 4) {
    qv_web_audio_open(this, TONE_SAMPLE_RATE_HZ, AUDIO_BLOCK_FRAMES);
  }
  // The page's audio stops and lets go of this output: no block is pulled from it any more.
  ~WebToneOutput() override { qv_web_audio_close(this); }
  WebToneOutput(const WebToneOutput&) = delete;
  WebToneOutput& operator=(const WebToneOutput&) = delete;

  // A program's sound keeps time by the clock until the node pulls; a node that has pulled before
  // (for the program before) is woken, so that it takes over before the program's first sound.
  void start(ToneSource& source) override {
    source_ = &source;
    if (muted_) {
      source.card_changed(CardState::Absent);
    } else if (!pulled_) {
      source.card_changed(CardState::Waiting);
    } else {
      qv_web_audio_wake();
    }
  }
  // The page has one thread: no block is being rendered while the program runs.
  void stop() override { source_ = nullptr; }
  void ring_bell() override {
    if (muted_) return;
    voice().ring_bell();
    qv_web_audio_wake();
  }
  void notes_queued() override { qv_web_audio_wake(); }

  // The page's sound switch: off, what is queued plays at once and nothing more is pulled; on
  // again, the clock keeps the time until the audio node pulls.
  void set_muted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (source_ != nullptr) {
      source_->card_changed(muted ? CardState::Absent : CardState::Waiting);
    }
  }

  // The next block of `frames` samples; null when the block is silent (or there is no source).
  const float* render(int frames) {
    pulled_ = true;
    if (source_ == nullptr || muted_ || frames <= 0) return nullptr;
    if (static_cast<std::size_t>(frames) > samples_.size()) samples_.resize(frames);
    voice().render(*source_, samples_.data(), frames);
    const bool silent = std::all_of(samples_.begin(), samples_.begin() + frames,
                                    [](float sample) { return sample == 0.0F; });
    return silent ? nullptr : samples_.data();
  }

  // Nothing sounds and nothing is queued: the page may suspend its audio.
  bool idle() const {
    return source_ == nullptr || muted_ || (source_->idle() && (!synth_ || synth_->silent()));
  }

 private:
  ToneSource* source_ = nullptr;
  bool muted_;
  bool pulled_ = false;  // the audio node has pulled a block since the page started
  // The voice, made when it is first asked to sound: its tables take some milliseconds, which
  // the page's first picture does not wait for.
  SquareWaveSynth& voice() {
    if (!synth_) synth_.emplace();
    return *synth_;
  }

  std::optional<SquareWaveSynth> synth_;
  std::vector<float> samples_;
};

namespace {

Outcome<ConsoleFont> font_of(const MemoryFileSystem& files) {
  const std::string* bytes = files.contents(FONT_FILE);
  if (bytes == nullptr) return {std::nullopt, "the console font is missing"};
  Outcome<ConsoleFont> loaded = parse_psf_font(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!loaded.made) loaded.problem = "the console font cannot be used: " + loaded.problem;
  return loaded;
}

MemoryFileSystem loaded_files() {
  MemoryFileSystem files(
      [](const std::string& name, const std::string& contents, std::size_t unchanged_bytes) {
        qv_web_keep_file(name.c_str(), contents.data(), static_cast<int>(contents.size()),
                         static_cast<int>(unchanged_bytes));
      });
  qv_web_load_files(&files);
  return files;
}

}  // namespace

Outcome<std::unique_ptr<WebHost>> WebHost::open(std::vector<std::string> programs) {
  MemoryFileSystem files = loaded_files();
  const Outcome<ConsoleFont> font = font_of(files);
  if (!font.made) return {std::nullopt, font.problem};
  return {std::unique_ptr<WebHost>(new WebHost(std::move(files), *font.made, std::move(programs))),
          {}};
}

WebHost::WebHost(MemoryFileSystem files, const ConsoleFont& font, std::vector<std::string> programs)
    : files_(std::move(files)),
      launcher_(std::move(programs)),
      raster_(std::make_unique<CellRaster>(font)),
      tone_output_(qv_web_audio_available() != 0 ? std::make_unique<WebToneOutput>() : nullptr),
      announcer_([](const std::string& words) { qv_web_announce(words.c_str()); }),
      host_{.clock = *this,
            .screen = *this,
            .keys = *this,
            .tone_output = tone_output_.get(),
            .files = files_,
            .launcher = launcher_,
            .play_listener = &announcer_,
            .keep_progress = KeepProgress::Yes},
      canvas_step_(std::max(1, qv_web_canvas_step())) {
  qv_web_ready(this);
}

WebHost::~WebHost() {
  qv_web_host_closed();
}

Nanoseconds WebHost::now() {
  return std::chrono::duration_cast<Nanoseconds>(
      std::chrono::duration<double, std::milli>(qv_web_now_ms()));
}

TimeOfDay WebHost::time_of_day() {
  return local_time_of_day();
}

DateAndTime WebHost::date_and_time() {
  return local_date_and_time();
}

WakeReason WebHost::wait_until(Nanoseconds deadline, WakeOn wake_on) {
  if (std::exchange(woken_, false)) return WakeReason::Woken;
  repaint();
  const auto key_waiting = [this] { return !typed_.empty(); };
  if (key_ends_wait(wake_on, KeyArrival::None, key_waiting)) return WakeReason::Key;
  key_arrived_ = false;
  for (;;) {
    const Nanoseconds current = now();
    if (current >= deadline) return WakeReason::Deadline;
    Nanoseconds until = deadline;
    if (blinking_) until = std::min(until, next_blink_change(current));
    double timeout_ms = -1;
    if (until != NO_DEADLINE) {
      timeout_ms = std::ceil(std::chrono::duration<double, std::milli>(until - current).count());
    }
    sleeping_ = true;
    sleeping_wake_on_ = wake_on;
    qv_web_sleep(timeout_ms);
    sleeping_ = false;
    if (std::exchange(woken_, false)) return WakeReason::Woken;
    if (key_arrived_ && key_ends_wait(wake_on, KeyArrival::AfterStart, key_waiting)) {
      return WakeReason::Key;
    }
    repaint();
  }
}

void WebHost::wake() {
  woken_ = true;
  if (sleeping_) qv_web_request_resume();
}

void WebHost::show(const PageCells& cells) {
  shown_ = &cells;
  text_stale_ = true;
}

// The page is compared with what the canvas shows at every repaint; its text is read again at the
// next one.
void WebHost::page_changed() {
  text_stale_ = true;
}

void WebHost::cursor_changed(const CursorView& cursor) {
  cursor_ = cursor;
}

void WebHost::present() {
  repaint();
}

// The sound card rings the bell; a page without one stays silent.
void WebHost::bell() {}

void WebHost::restore() {
  shown_ = nullptr;
  cursor_ = CursorView{};
  text_stale_ = true;
  repaint();
}

std::optional<KeyPress> WebHost::take_key() {
  if (typed_.empty()) return std::nullopt;
  const KeyPress key = typed_.front();
  typed_.pop_front();
  return key;
}

void WebHost::discard_type_ahead() {
  typed_.clear();
}

void WebHost::program_starting(const std::string& name) {
  qv_web_program_started(name.c_str());
}

void WebHost::programs_ended(int exit_code) {
  qv_web_programs_ended(exit_code);
}

bool WebHost::key_down(const std::string& code, const std::string& key, KeyModifiers modifiers) {
  const std::optional<KeyPress> press = key_press_of_dom(code, key, modifiers);
  if (!press) return false;
  typed_.push_back(*press);
  key_arrived_ = true;
  if (sleeping_ && key_ends_wait(sleeping_wake_on_, KeyArrival::AfterStart,
                                 [this] { return !typed_.empty(); })) {
    qv_web_request_resume();
  }
  return true;
}

void WebHost::set_canvas_step(int step) {
  canvas_step_ = std::max(1, step);
  present_pixels(0, 0, PAGE_WIDTH_PX, PAGE_HEIGHT_PX);
}

void WebHost::repaint() {
  const PageCells& cells = shown_ != nullptr ? *shown_ : blank_;
  const std::vector<ChangedRun> runs = raster_->draw(cells, cursor_, blink_phase_at(now()));
  blinking_ = cursor_.visible || any_blinking(cells);
  for (const ChangedRun& run : runs) {
    present_pixels(run.first_column * CELL_WIDTH_PX, run.row * CELL_HEIGHT_PX,
                   (run.last_column - run.first_column + 1) * CELL_WIDTH_PX, CELL_HEIGHT_PX);
  }
  if (std::exchange(text_stale_, false)) {
    std::string text = screen_text(cells);
    if (text != screen_text_) {
      screen_text_ = std::move(text);
      qv_web_screen_text(screen_text_.c_str());
    }
  }
}

void WebHost::present_pixels(int x_px, int y_px, int width_px, int height_px) {
  const std::vector<Pixel>& pixels = raster_->pixels();
  const int step = canvas_step_;
  const std::size_t width = static_cast<std::size_t>(width_px) * step;
  presented_.resize(width * height_px * step);
  for (int line = 0; line < height_px; ++line) {
    const auto from =
        pixels.begin() + static_cast<std::ptrdiff_t>(y_px + line) * PAGE_WIDTH_PX + x_px;
    // The line's pixels, each `step` wide, on the first of its `step` rows, then copied.
    const auto row = presented_.begin() + static_cast<std::ptrdiff_t>(width * line * step);
    auto to = row;
    for (auto pixel = from; pixel != from + width_px; ++pixel) {
      to = std::fill_n(to, step, canvas_pixel(*pixel));
    }
    for (int copy = 1; copy < step; ++copy) {
      std::copy(row, to, row + static_cast<std::ptrdiff_t>(width * copy));
    }
  }
  qv_web_present(presented_.data(), x_px * step, y_px * step, width_px * step, height_px * step);
}

}  // namespace qv

// The page's calls into the host.
extern "C" {

EMSCRIPTEN_KEEPALIVE int qv_web_key_down(qv::WebHost* host, const char* code, const char* key,
                                         int modifiers) {
  const qv::KeyModifiers held{.shift = (modifiers & qv::MODIFIER_SHIFT) != 0,
                              .ctrl = (modifiers & qv::MODIFIER_CONTROL) != 0,
                              .alt = (modifiers & qv::MODIFIER_ALT) != 0};
  return host->key_down(code, key, held) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void qv_web_add_file(qv::MemoryFileSystem* files, const char* name,
                                          const char* data, int size) {
  files->add_file(name, std::string(data, static_cast<std::size_t>(size)));
}

EMSCRIPTEN_KEEPALIVE const float* qv_web_audio_render(qv::WebToneOutput* output, int frames) {
  return output->render(frames);
}

EMSCRIPTEN_KEEPALIVE int qv_web_audio_idle(qv::WebToneOutput* output) {
  return output->idle() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void qv_web_audio_mute(qv::WebToneOutput* output, int muted) {
  output->set_muted(muted != 0);
}

EMSCRIPTEN_KEEPALIVE void qv_web_set_canvas_step(qv::WebHost* host, int step) {
  host->set_canvas_step(step);
}

EMSCRIPTEN_KEEPALIVE void qv_web_count_squares(qv::WebHost* host) {
  host->count_squares();
}

// The scale of the page in an area of the screen, by the rule of the window's full screen too.
EMSCRIPTEN_KEEPALIVE double qv_web_page_scale_factor(int width_px, int height_px) {
  return qv::page_scale(width_px, height_px).factor;
}

EMSCRIPTEN_KEEPALIVE int qv_web_page_scale_whole_step(int width_px, int height_px) {
  return qv::page_scale(width_px, height_px).whole_step;
}
}
