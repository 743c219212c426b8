// The three help pages: drawn once at start-up on pages that are not shown, then shown in turn
// with F1 and nothing else.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/glyphs.h"
#include "game/game.h"

namespace qv {
namespace {

// One row of help text: its text, its colour (on black) and whether it ends the line. The
// rows that do not end the line fill 39 or 40 columns, so the next one still starts a row.
struct HelpLine {
  const char* text;
  TextColor color;
  LineEnd line_end;
};

constexpr LineEnd YES = LineEnd::Yes;
constexpr LineEnd NO = LineEnd::No;

constexpr HelpLine PAGE_ONE[] = {
    {"On the bottom row of the grid is a math", GREEN, YES},
    {"problem. To the right of the grid is a", GREEN, YES},
    {"green answer box,with a flashing cursor.", GREEN, YES},
    {"", GREEN, YES},
    {"At the left of the grid is a visual aid.", RED, NO},
    {"If you have an addition problem there", RED, YES},
    {"will be two groups of squares in a", RED, YES},
    {"single column.The upper group represents", RED, NO},
    {"the left number of the problem and the", RED, YES},
    {"bottom group represents the right number", RED, NO},
    {"of the problem. When these squares are", RED, YES},
    {"counted they will total the answer. If", RED, YES},
    {"zeroes are used in the problem then one", RED, NO},
    {"or both of these groups will be absent.", RED, YES},
    {"", RED, YES},
    {"If you have a subtraction problem there", GREEN, NO},
    {"will be two columns of squares (unless", GREEN, YES},
    {"zeroes are used in the problem, then one", GREEN, NO},
    {"or both of the columns will be absent)", GREEN, YES},
    {"and between the columns will be a", GREEN, YES},
    {"separating line. The column on the left", GREEN, NO},
    {"represents the left number of the", GREEN, YES},
    {"problem and the right column represents", GREEN, YES},
};

constexpr HelpLine PAGE_TWO[] = {
    {"the right number of the problem.", GREEN, YES},
    {"Counting the squares below this line", GREEN, YES},
    {"will give the answer.", GREEN, YES},
    {"", GREEN, YES},
    {"The SCORE BOX in the upper right corner", RED, YES},
    {"will be updated after each problem.", RED, YES},
    {"Below the SCORE BOX is a box that holds", RED, YES},
    {"the count of the problems answered.", RED, YES},
    {"", RED, YES},
    {"Type the answer in the green answer box.", GREEN, NO},
    {"If the answer is correct a new problem", GREEN, YES},
    {"is given on the next level of the grid", GREEN, YES},
    {"and another answer box appears at the", GREEN, YES},
    {"right.", GREEN, YES},
    {"", GREEN, YES},
    {"If the answer is incorrect it will", RED, YES},
    {"appear in flashing yellow and the", RED, YES},
    {"computer will beep. You can then enter", RED, YES},
    {"another answer. If the second answer", RED, YES},
    {"is correct a new problem appears in the", RED, YES},
    {"next level of the grid and another", RED, YES},
    {"answer box appears to the right.", RED, YES},
    {"", RED, YES},
};

constexpr HelpLine PAGE_THREE[] = {
    {"If the second answer is incorrect the", RED, YES},
    {"computer will make a harsh sound and", RED, YES},
    {"the correct answer appears in flashing", RED, YES},
    {"red. A short time later the grid clears", RED, YES},
    {"to the bottom level and you must start", RED, YES},
    {"back up.", RED, YES},
    {"", RED, YES},
    {"When you get to the top level and answer", GREEN, NO},
    {"the problem correctly you are rewarded", GREEN, YES},
    {"with the playing of one of 17 children's", GREEN, NO},
    {"songs.", GREEN, YES},
};

constexpr int PROMPT_COLUMN = 23;
constexpr std::string_view PROMPT_TEXT = "F1 to continue :";

// The help pages in the order F1 shows them, each with its lines.
struct HelpPage {
  int page;
  std::span<const HelpLine> lines;
};
constexpr std::array<HelpPage, 3> HELP_PAGES = {{
    {PAGE_HELP1, PAGE_ONE},
    {PAGE_HELP2, PAGE_TWO},
    {PAGE_HELP3, PAGE_THREE},
}};

// Makes `page` the drawing page (the title stays shown), clears it and prints `lines` from
// row 1, setting each colour where it changes.
void draw_help_text(TextConsole& console, int page, std::span<const HelpLine> lines) {
  console.select_pages(page, PAGE_TITLE);
  console.set_color(GREEN, BLACK);
  console.clear_screen();
  console.locate(1, 1);
  TextColor color = GREEN;
  for (const HelpLine& line : lines) {
    if (line.color != color) {
      color = line.color;
      console.set_color(color, BLACK);
    }
    console.print_text(line.text, line.line_end);
  }
}

// "F1 to continue :" from column 23 of the cursor's row, then the blinking block in column 39.
void print_prompt(TextConsole& console) {
  console.set_color(BLUE, BLACK);
  console.print_tab(PROMPT_COLUMN);
  console.print_text(PROMPT_TEXT, LineEnd::No);
  console.set_color(BLINKING + YELLOW, BLACK);
  console.print_text(char_of(FULL_BLOCK), LineEnd::No);
  console.set_color(GREEN, BLACK);
}

// Tells the listeners of play that help page `number` (from 1) shows, with its rows of text.
void tell_help_page(Game& game, int number, std::span<const HelpLine> lines) {
  std::vector<std::string_view> texts;
  for (const HelpLine& line : lines) {
    if (*line.text != '\0') texts.emplace_back(line.text);
  }
  texts.push_back(PROMPT_TEXT);
  game.tell_listeners([&](PlayListener& listener) { listener.help_page_shown(number, texts); });
}

// Waits for F1 on the page shown; every other key only beeps.
void wait_for_help_key(Game& game) {
  TextConsole& console = game.console();
  for (;;) {
    game.state.key_text = console.next_key();
    if (game.state.key_text == std::string(1, SOFTKEY_HELP)) return;
    game.sound().beep();
  }
}

}  // namespace

void draw_help_pages(Game& game) {
  TextConsole& console = game.console();
  draw_help_text(console, PAGE_HELP1, PAGE_ONE);
  console.locate(25, 1);
  print_prompt(console);
  // After the empty last row the cursor already stands at the start of row 24.
  draw_help_text(console, PAGE_HELP2, PAGE_TWO);
  print_prompt(console);
  draw_help_text(console, PAGE_HELP3, PAGE_THREE);
  console.locate(24, PROMPT_COLUMN);
  print_prompt(console);
}

void show_help(Game& game) {
  TextConsole& console = game.console();
  int number = 0;
  for (const HelpPage& help : HELP_PAGES) {
    console.select_pages(help.page, help.page);
    tell_help_page(game, ++number, help.lines);
    wait_for_help_key(game);
  }
  console.select_pages(PAGE_GAME, PAGE_GAME);
  game.tell_listeners([](PlayListener& listener) { listener.help_closed(); });
}

}  // namespace qv
