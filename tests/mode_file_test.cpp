#include "common/mode_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime_fixture.h"

namespace qv {
namespace {

class ModeFileTest : public ::testing::Test, public RuntimeFixture {
 protected:
  const PageCells& shown() { return console.page(console.shown_page()); }
};

TEST_F(ModeFileTest, PleaseWaitBlinksYellowAtRowTwelveOnAClearedScreen) {
  console.set_color(7, 1);
  console.locate(5, 3, 1);
  console.print_text("old text", LineEnd::Yes);

  show_please_wait(runtime);

  constexpr int BLINKING_YELLOW_ON_BLACK = 0x80 | 14;
  constexpr int WHITE_ON_BLUE = 0x10 | 7;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
      const bool notice = row == 12 && column >= 14 && column <= 25;
      EXPECT_EQ(attribute_at(shown(), row, column),
                notice ? BLINKING_YELLOW_ON_BLACK : WHITE_ON_BLUE);
    }
  }
  EXPECT_EQ(page_text(shown(), 12).substr(13, 12), "Please Wait!");
  EXPECT_EQ(row_text(shown(), 12), std::string(13, ' ') + "Please Wait!");
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (row != 12) {
      EXPECT_EQ(row_text(shown(), row), "") << "row " << row;
    }
  }
  EXPECT_FALSE(console.cursor().visible);
  EXPECT_FALSE(screen.cursor().visible);
  EXPECT_EQ(console.cursor_row(), 13);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.foreground(), 30);
  EXPECT_EQ(console.background(), 0);
}

TEST_F(ModeFileTest, TheGameReadsTheModeAsFileTwoAndClosesIt) {
  for (const auto& [bytes, mode] : std::vector<std::pair<std::string, float>>{
           {"2\r\n", 2.0F}, {"1\r\n", 1.0F}, {"0\r\n", 0.0F}, {"2", 2.0F}}) {
    SCOPED_TRACE(bytes);
    folder.write("mix.dat", bytes);
    folder.write("sheep", "CDE\r\n");
    seq_files.open_file("sheep", 1, FILE_INPUT);  // the tune file, open as file 1

    EXPECT_EQ(read_mode_file(runtime), mode);

    // File 2 is free again; file 1 is untouched.
    seq_files.open_file("mix.dat", 2, FILE_INPUT);
    EXPECT_EQ(seq_files.read_string_item(1), "CDE");
    seq_files.close_all_files();
  }
}

TEST_F(ModeFileTest, AMissingModeFileIsRetriedThroughTheHandler) {
  std::vector<int> errors;
  trap.set_error_handler([&] {
    errors.push_back(trap.error_number());
    folder.write("mix.dat", "1\r\n");
    trap.retry_failed_step();
  });
  EXPECT_EQ(read_mode_file(runtime), 1.0F);
  EXPECT_EQ(errors, std::vector<int>{ERROR_FILE_NOT_FOUND});
}

TEST_F(ModeFileTest, AnEmptyModeFileFailsAtTheReadAndIsClosedWhenTheReadIsGivenUp) {
  folder.write("mix.dat", "");
  std::vector<int> errors;
  trap.set_error_handler([&] {
    errors.push_back(trap.error_number());
    if (errors.size() < 3) {
      trap.retry_failed_step();
    } else {
      trap.give_up_failed_step();
    }
  });
  EXPECT_EQ(read_mode_file(runtime), 0.0F);
  EXPECT_EQ(errors, std::vector<int>(3, ERROR_INPUT_PAST_END));
  seq_files.open_file("mix.dat", 2, FILE_INPUT);  // closed by the last step
}

TEST_F(ModeFileTest, TheHandOverWritesTheModeClosesTheFileAndStartsTheGame) {
  launcher.add_program("dovex");
  for (const float mode : {2.0F, 1.0F, 0.0F}) {
    SCOPED_TRACE(mode);
    seq_files.open_file(MODE_FILE_NAME, 1, FILE_OUTPUT);  // as the menu did at its start
    seq_files.open_file("other", 3, FILE_OUTPUT);
    try {
      hand_over_to_game(runtime, mode);
      ADD_FAILURE() << "the hand-over returned";
    } catch (const ProgramExit& program_exit) {
      EXPECT_EQ(program_exit.kind, ProgramExit::Kind::Start);
      EXPECT_EQ(program_exit.program_path, "/program/dovex");
    }
    // Written and closed before the start: exactly the digit and the line end.
    EXPECT_EQ(folder.read("mix.dat"), std::to_string(static_cast<int>(mode)) + "\r\n");
    EXPECT_EQ(row_text(shown(), 12), std::string(13, ' ') + "Please Wait!");
    seq_files.open_file("other", 3, FILE_INPUT);  // every file was closed
    seq_files.close_all_files();
  }
}

TEST_F(ModeFileTest, AMissingGameReachesTheHandlerAfterTheModeFileIsWritten) {
  seq_files.open_file(MODE_FILE_NAME, 1, FILE_OUTPUT);
  std::vector<int> errors;
  trap.set_error_handler([&] {
    errors.push_back(trap.error_number());
    EXPECT_EQ(folder.read("mix.dat"), "2\r\n");
    launcher.add_program("dovex");
    trap.retry_failed_step();
  });
  EXPECT_THROW(hand_over_to_game(runtime, MODE_ADD), ProgramExit);
  EXPECT_EQ(errors, std::vector<int>{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(launcher.lookups(), (std::vector<std::string>{"dovex", "dovex"}));
}

TEST_F(ModeFileTest, AGameStartGivenUpEndsTheMenu) {
  seq_files.open_file(MODE_FILE_NAME, 1, FILE_OUTPUT);
  trap.set_error_handler([&] { trap.give_up_failed_step(); });
  try {
    hand_over_to_game(runtime, MODE_SUB);
    ADD_FAILURE() << "the hand-over returned";
  } catch (const ProgramExit& program_exit) {
    EXPECT_EQ(program_exit.kind, ProgramExit::Kind::End);
  }
  EXPECT_EQ(folder.read("mix.dat"), "1\r\n");
}

}  // namespace
}  // namespace qv
