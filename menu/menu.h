#pragma once

// The menu program: its one state record and the operations over it. The menu draws its title
// box and four choices, takes one valid key and then hands over to the game or ends.

#include <array>
#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "common/program.h"

namespace qv {

// The items drawn under the title box, read in order until the end marker.
inline constexpr std::array<std::string_view, 5> MENU_ITEMS = {
    "1..addition problems", "2..subtraction problems", "3..mixed problems", "4..quit", "999"};
inline constexpr std::string_view MENU_ITEMS_END = "999";
// The items as the menu shows them: all but the end marker.
inline constexpr std::span<const std::string_view> MENU_CHOICES =
    std::span(MENU_ITEMS).first(MENU_ITEMS.size() - 1);

inline constexpr std::string_view PROMPT_TEXT = "select ->:";
inline constexpr std::string_view INVALID_CHOICE_TEXT = "SELECT 1, 2 , 3 OR 4 ONLY";

// How long the invalid-choice message stays before it is erased, timed by the clock so that it
// is the same on every machine. The message blinks, so it needs this long to be read by a parent
// and noticed by a child. Keys typed meanwhile are dropped afterwards.
inline constexpr std::chrono::milliseconds INVALID_CHOICE_PAUSE{2000};

// The messages of the menu's error handler.
inline constexpr std::string_view DISK_NOT_READY_MESSAGE =
    "Disk not Ready...Insert disk and close    drive door, and type any key: ";
inline constexpr std::string_view WRITE_PROTECT_MESSAGE =
    "Disk Write Protect...Remove Write Protection, and type any key: ";
inline constexpr std::string_view UNDEFINED_ERROR_MESSAGE =
    "Undefined Error...Type any key to return to system :";

// The menu's state; every field starts at 0 or empty; numbers are single precision.
struct MenuState {
  float origin_row = 0;
  float origin_col = 0;
  float item_offset = 0;
  std::string menu_key;
  float menu_choice = 0;
  std::string error_message;
  float saved_row = 0;
  float saved_col = 0;
};

// The context of every menu operation: the program's services and the menu's state.
struct Menu {
  Runtime& runtime;
  MenuState state;

  TextConsole& console() { return runtime.console; }
  SpeakerSound& sound() { return runtime.sound; }
  SeqFiles& files() { return runtime.files; }
  ErrorTrap& trap() { return runtime.trap; }
  Clock& clock() { return runtime.host.clock; }

  // Tells the host's listener of play, when it has one, of an event: `tell` is called with it.
  template <typename Tell>
  void tell_listener(Tell tell) {
    if (runtime.host.play_listener != nullptr) tell(*runtime.host.play_listener);
  }
};

// Installs the error handler, creates or empties "mix.dat" as file 1, sets up the screen and
// draws the title box and the items.
void start_menu(Menu& menu);

// Prompts until a valid key comes (refusing the others), then hands over to the game with the
// chosen problem kind or ends the program. Never returns.
[[noreturn]] void await_choice(Menu& menu);

// The menu's error handler: explains the error on the row above the cursor, waits for a key,
// then retries the failed step (disk not ready, write protection) or ends the program.
void handle_menu_error(Menu& menu);

// The whole menu program on `runtime`: start_menu, then await_choice.
[[noreturn]] void run_menu(Runtime& runtime);

}  // namespace qv
