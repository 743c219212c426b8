// The game in a real terminal (tmux) with its files on a slow medium and the read of its mode
// file held up: the "Please Wait!" notice is on the screen, lit, for as long as the read waits,
// although the read began in a dark half of the blink, and the title follows once the read goes
// on.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "game/game_state.h"
#include "tests/e2e/tmux_session.h"
#include "tests/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using qv::e2e::CapturedWindow;
using qv::e2e::TmuxSession;

// Program start-up can be slow under the sanitizers.
constexpr std::chrono::milliseconds PATIENCE = 10s;

// Longer than a whole blink period of the terminal (twice 270 ms).
constexpr std::chrono::milliseconds HELD_FOR = 800ms;

// Yellow, the notice's colour, among the 256 colours of the terminal in the window.
constexpr int YELLOW = 227;

// The characters of page row `row` from `column`, `count` of them, in a window of 60 x 30,
// where the page stands from line 2 and column 10 (counted from 0), a cell a column.
std::string cells(const CapturedWindow& window, int row, int column, int count) {
  return window.text(row + 1, column + 9, count);
}

bool notice_lit(const CapturedWindow& window) {
  return cells(window, 12, 14, 12) == "Please Wait!" && window.at(13, 23).foreground == YELLOW;
}

class HeldReadEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qv::e2e::have_command("tmux")) GTEST_SKIP() << "tmux is not installed";
    unsetenv("TMUX");
    std::filesystem::copy_file(HELD_READ_GAME, folder_.path() / "dovex");
    write("mix.dat", "2\r\n");
    for (std::string_view name : qv::TUNE_FILES) write(std::string(name), "MFT200L16O4CDE\r\n");
  }

  // Whatever happened, the read goes on, so that the game can end with its terminal.
  void TearDown() override { release(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(folder_.path() / name, std::ios::binary);
    out << bytes;
  }

  void release() const { write("release", ""); }

  TmuxSession game_in_tmux() const {
    return TmuxSession("game",
                       "cd " + folder_.path().string() +
                           " && env TERM=" + qv::e2e::tmux_terminal_type() +
                           " LANG=C.UTF-8 CI=true ./dovex; echo game exit status $?; sleep 600",
                       60, 30);
  }

  qv::TempFolder folder_;
};

TEST_F(HeldReadEndToEnd, PleaseWaitStaysOnTheScreenWhileTheModeFileReadWaits) {
  const TmuxSession game = game_in_tmux();
  ASSERT_TRUE(game.wait_for(notice_lit, PATIENCE)) << game.capture().plain();

  // While the read waits, nothing of the game can run, and the notice stays in view: it is
  // drawn lit, since nothing could blink it.
  const auto held_until = std::chrono::steady_clock::now() + HELD_FOR;
  while (std::chrono::steady_clock::now() < held_until) {
    const CapturedWindow window = game.capture();
    ASSERT_TRUE(notice_lit(window)) << window.plain();
    ASSERT_FALSE(window.contains("QUENDRAVOLIK")) << window.plain();
    std::this_thread::sleep_for(20ms);
  }

  release();
  ASSERT_TRUE(game.wait_for_text("QUENDRAVOLIK", PATIENCE)) << game.capture().plain();
  EXPECT_FALSE(game.capture().contains("Please Wait!"));
}

}  // namespace
