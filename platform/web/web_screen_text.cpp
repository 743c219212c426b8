#include "platform/web/web_screen_text.h"

#include <cstdint>

#include "platform/look/cp437.h"

namespace qv {

namespace {

// A cell that reads as a blank: a control code, the blank itself, the no-break space (255), or a
// glyph that only draws.
bool reads_as_blank(std::uint8_t code) {
  return code <= 32 || code == 255 || cp437_only_draws(code);
}

}  // namespace

std::string readable_text(std::string_view codes) {
  std::string text;
  bool blank_pending = false;
  for (const char byte : codes) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (reads_as_blank(code)) {
      blank_pending = !text.empty();
      continue;
    }
    if (blank_pending) text += ' ';
    blank_pending = false;
    text += utf8_of(cp437_to_unicode(code));
  }
  return text;
}

std::string screen_text(const PageCells& cells) {
  std::string text;
  std::string codes(SCREEN_COLUMNS, ' ');
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      codes[column - 1] = static_cast<char>(cell_at(cells, row, column).code);
    }
    const std::string line = readable_text(codes);
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace qv
