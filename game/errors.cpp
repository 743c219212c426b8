// The game's one error handler: an explanation in red on the error page, a key, and then the
// failed step again (or, for an error no key can mend, the step given up).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace qv {

namespace {

// What the error page says for an error whose cause the child can remove; unused rows empty.
struct Explanation {
  int number;
  std::array<std::string_view, 3> rows;
};

constexpr Explanation EXPLANATIONS[] = {
    {ERROR_DEVICE_TIMEOUT, {"Device Time out.", "Correct Problem and hit any key."}},
    {ERROR_DEVICE_FAULT, {"Device Time out.", "Correct Problem and hit any key."}},
    {ERROR_FILE_NOT_FOUND, {"File Not Found.", "Put Program Disk in drive,", "and hit any key."}},
    {ERROR_PERMISSION_DENIED, {"Permission Denied.", "Remove Write Tab and press any key."}},
    {ERROR_DISK_NOT_READY, {"Disk not ready.", "Close Drive door and press any key."}},
};

// The second row for an error no key can mend; its first row is the error's own text.
constexpr std::string_view GIVE_UP_PROMPT = "Press any key to go on.";

// The rows of the error page that an explanation may use.
constexpr int ERROR_ROWS = 3;

const Explanation* explanation_of(int number) {
  for (const Explanation& explanation : EXPLANATIONS) {
    if (explanation.number == number) return &explanation;
  }
  return nullptr;
}

// Prints `rows` from row 1, column 1, each ending the line but the last.
void print_rows(TextConsole& console, const std::vector<std::string_view>& rows) {
  for (std::size_t index = 0; index < rows.size(); ++index) {
    console.print_text(rows[index], index + 1 < rows.size() ? LineEnd::Yes : LineEnd::No);
  }
}

}  // namespace

void handle_game_error(Game& game) {
  TextConsole& console = game.console();
  console.select_pages(PAGE_ERROR, PAGE_ERROR);
  console.set_color(RED, BLACK);
  console.locate(1, 1);
  game.state.error_code = static_cast<std::int16_t>(game.trap().error_number());

  const Explanation* explanation = explanation_of(game.state.error_code);
  std::vector<std::string_view> rows;
  if (explanation != nullptr) {
    for (const std::string_view row : explanation->rows) {
      if (!row.empty()) rows.push_back(row);
    }
  } else {
    rows = {error_text(game.state.error_code), GIVE_UP_PROMPT};
  }
  print_rows(console, rows);
  game.tell_listeners(
      [&](PlayListener& listener) { listener.error_shown(game.state.error_code, rows); });

  console.locate(std::nullopt, std::nullopt, 1, 2, 10);
  // Any key will do; it is taken and thrown away, whatever it means elsewhere.
  console.next_key();
  console.locate(std::nullopt, std::nullopt, 0);

  // The page is left blank, so that the next explanation stands alone on it.
  for (int row = 1; row <= ERROR_ROWS; ++row) {
    console.locate(row, 1);
    console.print_text(repeat_char(SCREEN_COLUMNS, ' '), LineEnd::No);
  }
  console.select_pages(PAGE_GAME, PAGE_GAME);

  if (explanation != nullptr) {
    game.trap().retry_failed_step();
  } else {
    game.trap().give_up_failed_step();
  }
}

}  // namespace qv
