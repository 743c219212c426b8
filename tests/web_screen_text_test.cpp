#include "platform/web/web_screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qv {
namespace {

// A page with `text` (code page 437 bytes) put at `row`, `column` of each placing, blank around.
struct Placing {
  int row;
  int column;
  std::string_view text;
};

PageCells page_with(std::initializer_list<Placing> placings) {
  PageCells cells{};
  for (const Placing& placing : placings) {
    for (std::size_t at = 0; at < placing.text.size(); ++at) {
      cell_at(cells, placing.row, placing.column + static_cast<int>(at)).code =
          static_cast<std::uint8_t>(placing.text[at]);
    }
  }
  return cells;
}

TEST(WebScreenText, ThePageReadsAsItsWordsWithoutFramesBlocksOrEmptyRows) {
  struct Case {
    const char* what;
    PageCells cells;
    std::string expected;
  };
  const Case cases[] = {
      {"a blank page", page_with({}), ""},
      {"a row of text, blanks folded and trimmed",
       page_with({{20, 1, "select ->:"}, {20, 15, "1"}}), "select ->: 1"},
      {"a frame around a title: only the title",
       page_with({{1, 11, "\xC9\xCD\xCD\xCD\xCD\xBB"},
                  {2, 11, "\xBA QV \xBA"},
                  {3, 11, "\xC8\xCD\xCD\xCD\xCD\xBC"}}),
       "QV"},
      {"a rung between frame posts, the squares and the answer block dropped",
       page_with({{2, 5, "\xFE"},
                  {21, 15,
                   "\xBA"
                   "3\xBA+\xBA"
                   "4\xBA"},
                  {21, 24, "\xDB"}}),
       "3 + 4"},
      {"rows apart, the empty ones between left out",
       page_with(
           {{5, 31, "100"}, {5, 35, "%"}, {9, 32, "  1"}, {24, 1, "F1 = HELP     F2 = MENU"}}),
       "100 %\n1\nF1 = HELP F2 = MENU"},
      {"letters of the upper half in UTF-8, and the block of a help prompt dropped",
       page_with({{1, 1, "caf\x82"}, {24, 23, "F1 to continue :\xDB"}}),
       "caf\xC3\xA9\nF1 to continue :"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    EXPECT_EQ(screen_text(test_case.cells), test_case.expected);
  }
}

TEST(WebScreenText, TheTextDoesNotDependOnColoursOrBlinking) {
  PageCells cells = page_with({{12, 14, "Please Wait!"}});
  const std::string plain = screen_text(cells);
  for (Cell& cell : cells) cell.attribute = cell_attribute(14, 0, Blink::Yes);
  EXPECT_EQ(screen_text(cells), plain);
  EXPECT_EQ(plain, "Please Wait!");
}

}  // namespace
}  // namespace qv
