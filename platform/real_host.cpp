#include "platform/real_host.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/posix_signals.h"
#include "platform/sdl_tone_output.h"
#include "platform/window_connection.h"

namespace qv {

namespace {

// The sound card this program is to use: none when sound is off or an earlier program of the
// session found none; otherwise SDL's, through the driver that answered the earlier program.
// Runs on the program's thread before any other thread exists, so the environment may change.
std::unique_ptr<SdlToneOutput> sound_card(const ProgramOptions& options) {
  if (options.mute) return nullptr;
  const char* known = std::getenv(SOUND_CARD_VARIABLE);
  if (known != nullptr && std::strcmp(known, NO_SOUND_CARD) == 0) return nullptr;
  if (known != nullptr && *known != '\0') ::setenv("SDL_AUDIODRIVER", known, 0);
  const char* drivers = std::getenv(AUDIO_DRIVERS_VARIABLE);
  const bool any = drivers != nullptr && std::strcmp(drivers, "any") == 0;
  return std::make_unique<SdlToneOutput>(any ? AudioDrivers::Any : AudioDrivers::AudibleOnly);
}

// The window of the window process, when this program inherited a connection to one.
std::unique_ptr<WindowClientHost> window_of_environment() {
  const std::optional<WindowConnection> connection =
      parse_window_connection(std::getenv(WINDOW_VARIABLE));
  if (!connection) return nullptr;
  return std::make_unique<WindowClientHost>(*connection);
}

}  // namespace

// The screen is taken over first: its handlers for SIGINT and SIGTERM are then in place, and
// the audio library, which puts its own only where there are none, leaves them alone.
RealHost::RealHost(const ProgramOptions& options)
    : options_(options),
      window_(window_of_environment()),
      terminal_(window_
                    ? nullptr
                    : open_terminal_host({}, options.wide ? CellColumns::Two : CellColumns::One)),
      card_(sound_card(options)),
      host_{.clock = window_ ? static_cast<Clock&>(*window_) : *terminal_,
            .screen = window_ ? static_cast<Screen&>(*window_) : *terminal_,
            .keys = window_ ? static_cast<Keys&>(*window_) : *terminal_,
            .tone_output = card_ ? static_cast<ToneOutput*>(card_.get()) : &no_card_,
            .files = files_,
            .launcher = launcher_} {
  // The next program learns what this one found of the card, when the look has ended, and gets
  // the terminal as its standard error even while the look goes on.
  launcher_.set_handed_on([this]() -> std::vector<std::string> {
    if (!card_) return {};
    const std::optional<std::string> driver = card_->hand_over();
    if (!driver) return {};
    return {std::string(SOUND_CARD_VARIABLE) + "=" + (driver->empty() ? NO_SOUND_CARD : *driver)};
  });
}

RealHost::~RealHost() = default;

bool RealHost::leave_looking_card() {
  if (!card_ || !card_->leave_looking()) return false;
  // Never freed: its thread may still use it until the process ends.
  [[maybe_unused]] SdlToneOutput* const left = card_.release();
  return true;
}

namespace {

int end_process(std::unique_ptr<RealHost> real_host, int exit_code) {
  const bool card_left = real_host->leave_looking_card();
  real_host.reset();
  end_as_shutdown_signal();
  if (!card_left) return exit_code;
  std::cout.flush();
  std::fflush(stdout);
  ::_exit(exit_code);
}

}  // namespace

int run_on_real_host(std::string_view program, const ProgramOptions& options,
                     const std::function<int(Host&)>& program_body) {
  std::unique_ptr<RealHost> real_host;
  try {
    real_host = std::make_unique<RealHost>(options);
  } catch (const std::runtime_error& failure) {
    print_error(program, failure.what());
    return 1;
  }
  const int exit_code = program_body(real_host->host());
  return end_process(std::move(real_host), exit_code);
}

}  // namespace qv
