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

std::string screen_text(const PageCells& cells) {
  std::string text;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string line;
    bool blank_pending = false;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const std::uint8_t code = cell_at(cells, row, column).code;
      if (reads_as_blank(code)) {
        blank_pending = !line.empty();
        continue;
      }
      if (blank_pending) line += ' ';
      blank_pending = false;
      line += utf8_of(cp437_to_unicode(code));
    }
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace qv
