#include "menu/menu.h"

#include <algorithm>
#include <optional>

#include "common/glyphs.h"
#include "common/mode_file.h"
#include "common/numbers.h"

namespace qv {
namespace {

using std::nullopt;

// Program lines of the menu's statements, as the stop report names them.
constexpr int LINE_OPEN_MODE_FILE = 20;
constexpr int LINE_SCREEN_SET_UP = 30;
constexpr int LINE_TITLE_BOX = 50;
constexpr int LINE_TITLE_TEXTS = 60;
constexpr int LINE_ITEM_COLOR = 70;
constexpr int LINE_ITEM = 80;
constexpr int LINE_PROMPT = 100;
constexpr int LINE_BEEP = 130;
constexpr int LINE_INVALID_MESSAGE = 140;
constexpr int LINE_ERASE_MESSAGE = 160;
constexpr int LINE_TYPED_CHOICE = 190;
constexpr int LINE_END_SCREEN = 240;

constexpr int BOX_INSIDE_WIDTH = 17;
constexpr int BOX_SIDE_ROWS = 5;

// The title box's background: as a background it shows blue.
constexpr TextColor PANEL = LIGHT_BLUE;

// The three texts on the title box: offset from the box's top row, colour, text.
struct TitleText {
  int row_offset;
  TextColor foreground;
  std::string_view text;
};
constexpr std::array<TitleText, 3> TITLE_TEXTS = {{
    {1, GREEN, "QUENDRAVOLIK"},
    {3, RED, "addition &"},
    {5, BLACK, "subtraction"},
}};
constexpr int TITLE_COLUMN_OFFSET = 4;
constexpr int ITEMS_ROW_OFFSET = 8;
constexpr int PROMPT_ROW_OFFSET = 19;
constexpr int CHOICE_COLUMN = 11;

// The tone that announces an error message.
constexpr float ERROR_TONE_HZ = 3000;
constexpr float ERROR_TONE_TICKS = 3;
constexpr int ERROR_BLANKS = 79;

// The program's cursor while it is shown: lines 2 to 10 of the cell.
constexpr int CURSOR_START_LINE = 2;
constexpr int CURSOR_STOP_LINE = 10;

void show_cursor(TextConsole& console) {
  console.locate(nullopt, nullopt, 1, CURSOR_START_LINE, CURSOR_STOP_LINE);
}

void hide_cursor(TextConsole& console) {
  console.locate(nullopt, nullopt, 0);
}

void set_up_screen(TextConsole& console) {
  console.select_pages(0, 0);
  console.set_width(SCREEN_COLUMNS);
  console.set_color(GREEN, BLACK);
  hide_cursor(console);
  console.clear_screen();
  console.set_key_line(KeyLine::Off);
}

void draw_title_box(Menu& menu) {
  TextConsole& console = menu.console();
  const MenuState& state = menu.state;
  const int row = to_whole(state.origin_row);
  const int column = to_whole(state.origin_col);
  const std::string top =
      frame_row(FRAME_TOP_LEFT, FRAME_HORIZONTAL, BOX_INSIDE_WIDTH, FRAME_TOP_RIGHT);
  const std::string side = frame_row(FRAME_VERTICAL, BLANK_GLYPH, BOX_INSIDE_WIDTH, FRAME_VERTICAL);
  const std::string bottom =
      frame_row(FRAME_BOTTOM_LEFT, FRAME_HORIZONTAL, BOX_INSIDE_WIDTH, FRAME_BOTTOM_RIGHT);
  console.set_color(YELLOW, PANEL);
  console.locate(row, column);
  console.print_text(top, LineEnd::Yes);
  for (int side_row = 1; side_row <= BOX_SIDE_ROWS; ++side_row) {
    console.locate(row + side_row, column);
    console.print_text(side, LineEnd::Yes);
  }
  console.locate(row + BOX_SIDE_ROWS + 1, column);
  console.print_text(bottom, LineEnd::Yes);
}

void draw_title_texts(Menu& menu) {
  TextConsole& console = menu.console();
  const MenuState& state = menu.state;
  for (const TitleText& title : TITLE_TEXTS) {
    console.locate(to_whole(state.origin_row) + title.row_offset,
                   to_whole(state.origin_col) + TITLE_COLUMN_OFFSET);
    console.set_color(title.foreground, PANEL);
    console.print_text(title.text, LineEnd::Yes);
  }
}

void draw_items(Menu& menu) {
  MenuState& state = menu.state;
  menu.trap().run_step(LINE_ITEM_COLOR, [&] { menu.console().set_color(GREEN, BLACK); });
  for (std::string_view item : MENU_ITEMS) {
    if (item == MENU_ITEMS_END) break;
    state.item_offset += 2;
    menu.trap().run_step(LINE_ITEM, [&] {
      menu.console().locate(to_whole(state.origin_row + ITEMS_ROW_OFFSET + state.item_offset),
                            to_whole(state.origin_col));
      menu.console().print_text(item, LineEnd::Yes);
    });
  }
}

void show_prompt(Menu& menu) {
  TextConsole& console = menu.console();
  console.set_color(BLUE, BLACK);
  console.locate(to_whole(menu.state.origin_row) + PROMPT_ROW_OFFSET, 1);
  console.print_text(PROMPT_TEXT, LineEnd::No);
  show_cursor(console);
}

// The answer to a key outside 1..4: beep, the message for a moment, then a clean prompt row and
// no keys left over from meanwhile.
void refuse_choice(Menu& menu) {
  TextConsole& console = menu.console();
  const int prompt_row = to_whole(menu.state.origin_row) + PROMPT_ROW_OFFSET;
  menu.trap().run_step(LINE_BEEP, [&] { menu.sound().beep(); });
  menu.trap().run_step(LINE_INVALID_MESSAGE, [&] {
    hide_cursor(console);
    console.locate(prompt_row, CHOICE_COLUMN);
    console.set_color(BLINKING + RED, BLACK);
    console.print_text(INVALID_CHOICE_TEXT, LineEnd::Yes);
  });
  menu.tell_listener([](PlayListener& listener) { listener.choice_refused(INVALID_CHOICE_TEXT); });
  // Keys typed now are queued and dropped below: the pause does not end on them.
  sleep_until(menu.clock(), menu.clock().now() + INVALID_CHOICE_PAUSE);
  menu.trap().run_step(LINE_ERASE_MESSAGE, [&] {
    console.locate(prompt_row, CHOICE_COLUMN);
    console.print_text(repeat_char(static_cast<int>(INVALID_CHOICE_TEXT.size()), ' '), LineEnd::No);
    console.set_color(BLUE, BLACK);
    console.discard_type_ahead();
  });
}

// The message for error `code` of the menu's handler.
std::string_view error_message_for(int code) {
  switch (code) {
    case ERROR_DISK_NOT_READY:
      return DISK_NOT_READY_MESSAGE;
    case ERROR_PERMISSION_DENIED:
      return WRITE_PROTECT_MESSAGE;
    default:
      return UNDEFINED_ERROR_MESSAGE;
  }
}

// The row above the saved cursor, where the message goes; on the top row, which has none above
// it, the message goes on that row itself.
int message_row(const MenuState& state) {
  return std::max(1, to_whole(state.saved_row) - 1);
}

}  // namespace

void start_menu(Menu& menu) {
  ErrorTrap& trap = menu.trap();
  MenuState& state = menu.state;
  trap.set_error_handler([&menu] { handle_menu_error(menu); });
  trap.run_step(LINE_OPEN_MODE_FILE, [&] {
    menu.files().open_file(MODE_FILE_NAME, MODE_FILE_NUMBER_MENU, FILE_OUTPUT);
  });
  trap.run_step(LINE_SCREEN_SET_UP, [&] { set_up_screen(menu.console()); });
  state.origin_row = 1;
  state.origin_col = 11;
  trap.run_step(LINE_TITLE_BOX, [&] { draw_title_box(menu); });
  trap.run_step(LINE_TITLE_TEXTS, [&] { draw_title_texts(menu); });
  draw_items(menu);
}

void await_choice(Menu& menu) {
  ErrorTrap& trap = menu.trap();
  MenuState& state = menu.state;
  for (;;) {
    trap.run_step(LINE_PROMPT, [&] { show_prompt(menu); });
    menu.tell_listener(
        [](PlayListener& listener) { listener.menu_shown(MENU_CHOICES, PROMPT_TEXT); });
    state.menu_key = menu.console().next_key();
    state.menu_choice = static_cast<float>(value_of(state.menu_key));
    if (state.menu_choice >= 1 && state.menu_choice <= 4) break;
    refuse_choice(menu);
  }
  trap.run_step(LINE_TYPED_CHOICE, [&] {
    menu.console().set_color(BLUE, BLACK);
    menu.console().print_text(state.menu_key, LineEnd::No);
  });
  const int choice = to_whole(state.menu_choice);
  if (choice == 4) {
    trap.run_step(LINE_END_SCREEN, [&] {
      menu.console().set_color(WHITE, BLACK);
      menu.console().clear_screen();
    });
    trap.end_program();
  }
  const auto play_mode = static_cast<float>(choice == 1   ? MODE_ADD
                                            : choice == 2 ? MODE_SUB
                                                          : MODE_MIXED);
  hand_over_to_game(menu.runtime, play_mode);
}

void handle_menu_error(Menu& menu) {
  TextConsole& console = menu.console();
  ErrorTrap& trap = menu.trap();
  MenuState& state = menu.state;
  const int code = trap.error_number();
  state.error_message = error_message_for(code);
  state.saved_row = static_cast<float>(console.cursor_row());
  state.saved_col = static_cast<float>(console.cursor_column());
  show_cursor(console);
  console.locate(message_row(state), to_whole(state.saved_col));
  console.set_color(BLINKING + RED, BLACK);
  menu.sound().tone(ERROR_TONE_HZ, ERROR_TONE_TICKS);
  console.print_text(state.error_message, LineEnd::No);
  const std::string_view message = state.error_message;
  menu.tell_listener(
      [&](PlayListener& listener) { listener.error_shown(code, std::span(&message, 1)); });
  console.next_key();
  if (code != ERROR_PERMISSION_DENIED && code != ERROR_DISK_NOT_READY) trap.end_program();
  console.locate(message_row(state), to_whole(state.saved_col));
  console.print_text(repeat_char(ERROR_BLANKS, ' '), LineEnd::No);
  console.locate(to_whole(state.saved_row), to_whole(state.saved_col));
  hide_cursor(console);
  trap.retry_failed_step();
}

void run_menu(Runtime& runtime) {
  Menu menu{runtime, MenuState{}};
  start_menu(menu);
  await_choice(menu);
}

}  // namespace qv
