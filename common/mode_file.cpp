#include "common/mode_file.h"

#include <optional>
#include <string_view>

#include "common/program_names.h"

namespace qv {

namespace {

// The program lines of the statements, as the stop report names them.
constexpr int LINE_OPEN_MODE_FILE = 1010;
constexpr int LINE_READ_MODE = 1020;
constexpr int LINE_CLOSE_MODE_FILE = 1030;
constexpr int LINE_WRITE_MODE = 1110;
constexpr int LINE_CLOSE_ALL_FILES = 1120;
constexpr int LINE_START_GAME = 1130;

constexpr std::string_view PLEASE_WAIT = "Please Wait!";
constexpr int PLEASE_WAIT_ROW = 12;

}  // namespace

void show_please_wait(Runtime& runtime) {
  TextConsole& console = runtime.console;
  console.locate(std::nullopt, std::nullopt, 0);
  console.clear_screen();
  console.set_color(BLINKING + YELLOW, BLACK);
  // Centred: half of what the text leaves of the row, rounded to the nearest whole number.
  const int length = static_cast<int>(PLEASE_WAIT.size());
  const int column = (SCREEN_COLUMNS - length + 1) / 2;
  console.locate(PLEASE_WAIT_ROW, column);
  console.print_text(PLEASE_WAIT, LineEnd::Yes);
  if (runtime.host.play_listener != nullptr) runtime.host.play_listener->please_wait_shown();
}

float read_mode_file(Runtime& runtime) {
  ErrorTrap& trap = runtime.trap;
  SeqFiles& files = runtime.files;
  float play_mode = MODE_MIXED;
  const StepOutcome opened = trap.run_step(LINE_OPEN_MODE_FILE, [&] {
    files.open_file(MODE_FILE_NAME, MODE_FILE_NUMBER_GAME, FILE_INPUT);
  });
  // A mode file given up on leaves the mixed problems.
  if (opened == StepOutcome::GivenUp) return play_mode;
  trap.run_step(LINE_READ_MODE, [&] { play_mode = files.read_number_item(MODE_FILE_NUMBER_GAME); });
  trap.run_step(LINE_CLOSE_MODE_FILE, [&] { files.close_file(MODE_FILE_NUMBER_GAME); });
  return play_mode;
}

void hand_over_to_game(Runtime& runtime, float play_mode) {
  ErrorTrap& trap = runtime.trap;
  SeqFiles& files = runtime.files;
  show_please_wait(runtime);
  trap.run_step(LINE_WRITE_MODE, [&] { files.write_number(MODE_FILE_NUMBER_MENU, play_mode); });
  trap.run_step(LINE_CLOSE_ALL_FILES, [&] { files.close_all_files(); });
  trap.run_step(LINE_START_GAME, [&] { trap.run_program(GAME_PROGRAM); });
  // The start was given up: the program has nowhere to go but its end.
  trap.end_program();
}

}  // namespace qv
