// One program starting another by name in a real terminal (tmux): handover_first starts
// handover_second, which must be beside it and not in the current folder. Each test lays out a
// program folder and a separate current folder of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qv::e2e::CapturedWindow;
using qv::e2e::TmuxSession;

// The window is 60 x 30: the page's row 1 stands on line 2, its column 1 on column 10.
constexpr int WINDOW_COLUMNS = 60;
constexpr int WINDOW_LINES = 30;
constexpr int PAGE_TOP_LINE = 2;
constexpr int PAGE_LEFT_COLUMN = 10;
constexpr int PAGE_COLUMNS = 40;

// Program start-up can be slow under the sanitizers.
constexpr auto PATIENCE = 10s;

// The text of page row `row` without its trailing blanks.
std::string page_row(const CapturedWindow& window, int row) {
  std::string text = window.text(PAGE_TOP_LINE + row - 1, PAGE_LEFT_COLUMN, PAGE_COLUMNS);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// True once page row `row` reads `text`, within the patience of the tests.
bool row_comes(const TmuxSession& session, int row, const std::string& text) {
  return session.wait_for(
      [&](const CapturedWindow& window) { return page_row(window, row) == text; }, PATIENCE);
}

class HandoverEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qv::e2e::have_command("tmux")) GTEST_SKIP() << "tmux is not installed";
    unsetenv("TMUX");
    fs::create_directory(programs());
    fs::create_directory(current());
    fs::copy_file(HANDOVER_FIRST, programs() / "handover_first");
  }

  // The folder of the first program, where the second one is looked for.
  fs::path programs() const { return root_.path() / "programs"; }
  // The current folder the first program is started in.
  fs::path current() const { return root_.path() / "current"; }

  void install_second() const {
    fs::copy_file(HANDOVER_SECOND, programs() / "handover_second",
                  fs::copy_options::overwrite_existing);
  }

  // An executable of the second program's name in the current folder: when started it prints
  // a line and leaves a marker file.
  void plant_impostor() const {
    const fs::path script = current() / "handover_second";
    std::ofstream(script) << "#!/bin/sh\necho IMPOSTOR RAN\ntouch " << impostor_marker().string()
                          << "\nsleep 600\n";
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
  }
  fs::path impostor_marker() const { return root_.path() / "impostor.ran"; }

  // The first program started from the current folder, with the current folder first on the
  // search path. After the chain of programs the shell tells its exit status and the terminal's
  // line editing and echo modes, then stays, so that what was printed can be seen.
  // `environment` adds "NAME=value " settings of its own.
  std::unique_ptr<TmuxSession> start_first(const std::string& environment = "") const {
    const std::string command =
        "cd " + current().string() + " && env " + environment +
        "PATH=.:$PATH TERM=" + qv::e2e::tmux_terminal_type() +
        " LANG=C.UTF-8 CI=true ../programs/handover_first; echo chain exit status $?" +
        "; echo tty $(stty -a | tr -s \" ;\" \"\\n\\n\" | grep -x -e icanon -e -icanon -e echo" +
        " -e -echo); sleep 600";
    return std::make_unique<TmuxSession>("handover", command, WINDOW_COLUMNS, WINDOW_LINES);
  }

  std::string first_output() const { return root_.read("current/first.out"); }

  qv::TempFolder root_;
};

bool alternate_screen_on(const TmuxSession& session) {
  return session.tmux("display -p -t handover '#{alternate_on}'") == "1\n";
}

TEST_F(HandoverEndToEnd, SecondProgramTakesOverWithoutArgumentsAndReadsTheKeysTypedAhead) {
  // Given both programs in the program folder and an impostor in the current folder.
  install_second();
  plant_impostor();
  const auto session = start_first();
  ASSERT_TRUE(row_comes(*session, 1, "FIRST PROGRAM")) << session->capture().plain();

  // When "h" is typed together with three more keys the first program never reads.
  session->send_keys("h x y z");

  // Then the second program's screen replaces the first's, and it read those three keys.
  ASSERT_TRUE(row_comes(*session, 7, "KEYS xyz")) << session->capture().plain();
  const CapturedWindow window = session->capture();
  EXPECT_EQ(page_row(window, 1), "SECOND PROGRAM");
  EXPECT_EQ(page_row(window, 3), "ARGC 1");
  // No descriptor of the first program, its file or the host's own, was left to the second.
  EXPECT_EQ(page_row(window, 4), "FIRST.OUT NOT INHERITED");
  EXPECT_EQ(page_row(window, 5), "OTHER FILES 0");
  EXPECT_FALSE(window.contains("FIRST PROGRAM"));
  EXPECT_FALSE(window.contains("H HANDS OVER"));
  EXPECT_FALSE(window.contains("IMPOSTOR"));
  EXPECT_FALSE(fs::exists(impostor_marker()));
  // The first program's open file was closed, its buffer written, before the second started.
  EXPECT_EQ(first_output(), "1\r\n");

  // And the chain ends with exit status 0 and the terminal as the shell had it.
  session->send_keys("q");
  ASSERT_TRUE(session->wait_for_text("chain exit status 0", PATIENCE))
      << session->capture().plain();
  EXPECT_TRUE(session->wait_for_text("tty icanon echo", PATIENCE)) << session->capture().plain();
  const CapturedWindow after = session->capture();
  EXPECT_FALSE(after.contains("FIRST PROGRAM"));
  EXPECT_FALSE(after.contains("SECOND PROGRAM"));
  EXPECT_FALSE(alternate_screen_on(*session));
  EXPECT_FALSE(fs::exists(impostor_marker()));
}

TEST_F(HandoverEndToEnd, ProgramOnlyInTheCurrentFolderGivesError53AndLeavesEverythingOpen) {
  // Given no second program beside the first, only an impostor in the current folder.
  plant_impostor();
  const auto session = start_first();
  ASSERT_TRUE(row_comes(*session, 1, "FIRST PROGRAM")) << session->capture().plain();

  // When the hand-over is asked for.
  session->send_keys("h");

  // Then the first program's handler has error 53, on the screen the first program still owns.
  ASSERT_TRUE(row_comes(*session, 5, "ERROR 53 #1")) << session->capture().plain();
  const CapturedWindow window = session->capture();
  EXPECT_EQ(page_row(window, 1), "FIRST PROGRAM");
  EXPECT_EQ(page_row(window, 3), "H HANDS OVER");
  EXPECT_EQ(page_row(window, 6), "R RETRIES, E ENDS");
  EXPECT_TRUE(alternate_screen_on(*session));
  EXPECT_FALSE(fs::exists(impostor_marker()));

  // And after giving up, the file opened before takes one more line and closes without error.
  session->send_keys("e");
  ASSERT_TRUE(session->wait_for_text("chain exit status 0", PATIENCE))
      << session->capture().plain();
  EXPECT_EQ(first_output(), "1\r\n2\r\n");
  EXPECT_TRUE(session->wait_for_text("tty icanon echo", PATIENCE)) << session->capture().plain();
  const CapturedWindow after = session->capture();
  EXPECT_FALSE(after.contains("ERROR"));
  EXPECT_FALSE(after.contains("IMPOSTOR"));
  EXPECT_FALSE(fs::exists(impostor_marker()));
}

TEST_F(HandoverEndToEnd, ProgramBesideTheFirstThatCannotBeStartedGivesError75) {
  // Given a file of the second program's name beside the first that is not executable.
  std::ofstream(programs() / "handover_second") << "not a program\n";
  const auto session = start_first();
  ASSERT_TRUE(row_comes(*session, 1, "FIRST PROGRAM")) << session->capture().plain();
  session->send_keys("h");
  ASSERT_TRUE(row_comes(*session, 5, "ERROR 75 #1")) << session->capture().plain();
  EXPECT_EQ(page_row(session->capture(), 1), "FIRST PROGRAM");
  EXPECT_TRUE(alternate_screen_on(*session));

  session->send_keys("e");
  ASSERT_TRUE(session->wait_for_text("chain exit status 0", PATIENCE))
      << session->capture().plain();
  EXPECT_EQ(first_output(), "1\r\n2\r\n");
}

TEST_F(HandoverEndToEnd, RetryStartsTheProgramOnceItIsBesideTheFirst) {
  const auto session = start_first();
  ASSERT_TRUE(row_comes(*session, 1, "FIRST PROGRAM")) << session->capture().plain();
  session->send_keys("h");
  ASSERT_TRUE(row_comes(*session, 5, "ERROR 53 #1")) << session->capture().plain();

  // A retry while the program is still missing runs the start again and fails again.
  session->send_keys("r");
  ASSERT_TRUE(row_comes(*session, 5, "ERROR 53 #2")) << session->capture().plain();
  EXPECT_EQ(page_row(session->capture(), 1), "FIRST PROGRAM");

  // Once it is there, the next retry hands over.
  install_second();
  session->send_keys("r");
  ASSERT_TRUE(row_comes(*session, 1, "SECOND PROGRAM")) << session->capture().plain();
  const CapturedWindow window = session->capture();
  EXPECT_EQ(page_row(window, 3), "ARGC 1");
  EXPECT_EQ(page_row(window, 7), "KEYS");
  EXPECT_FALSE(window.contains("ERROR 53"));
  EXPECT_EQ(first_output(), "1\r\n");

  session->send_keys("q");
  ASSERT_TRUE(session->wait_for_text("chain exit status 0", PATIENCE))
      << session->capture().plain();
  EXPECT_TRUE(session->wait_for_text("tty icanon echo", PATIENCE)) << session->capture().plain();
}

// The programs' sound card with its first look for the device held until the test lets it go
// (which it never does): loading the stand-in for SDL's library waits on the FIFO "gate".
class HeldLookEndToEnd : public HandoverEndToEnd {
 protected:
  void SetUp() override {
    HandoverEndToEnd::SetUp();
    if (IsSkipped()) return;
    fs::create_directory(held());
    ASSERT_EQ(mkfifo((held() / "gate").c_str(), 0600), 0);
  }

  fs::path held() const { return root_.path() / "held"; }

  std::string environment() const {
    return "LD_LIBRARY_PATH=" + std::string(HELD_SOUND_LIBRARY_DIR) +
           " QV_HELD_LOOK_FOLDER=" + held().string() + " ";
  }

  // How many programs have begun to look for the card.
  int looks_begun() const {
    int looks = 0;
    for (const auto& entry : fs::directory_iterator(held())) {
      if (entry.path().filename().string().starts_with("looking.")) ++looks;
    }
    return looks;
  }

  // True once `looks` programs have begun to look, within the patience of the tests.
  bool looks_come(int looks) const {
    const auto give_up = std::chrono::steady_clock::now() + PATIENCE;
    while (looks_begun() < looks) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // True when some process still waits at the gate, its look held.
  bool look_still_held() const {
    const int writer = open((held() / "gate").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) return errno != ENXIO;
    close(writer);
    return true;
  }
};

TEST_F(HeldLookEndToEnd, AHandOverAndAnEndComeWhileTheFirstLookForTheCardIsStillUnderWay) {
  // Given the first program with its look for the card held.
  install_second();
  const auto session = start_first(environment());
  ASSERT_TRUE(row_comes(*session, 1, "FIRST PROGRAM")) << session->capture().plain();
  ASSERT_TRUE(looks_come(1));

  // When it hands over.
  session->send_keys("h");

  // Then the second program comes up, its look never let go: told nothing of the card, it
  // looks for itself; its standard error is the terminal's, which the first program's look had
  // kept quiet, and the descriptor kept aside meanwhile was not left to it.
  ASSERT_TRUE(row_comes(*session, 1, "SECOND PROGRAM")) << session->capture().plain();
  const CapturedWindow window = session->capture();
  EXPECT_EQ(page_row(window, 9), "SOUND CARD UNTOLD");
  EXPECT_EQ(page_row(window, 10), "ERRORS ON THE TERMINAL");
  EXPECT_EQ(page_row(window, 5), "OTHER FILES 0");
  EXPECT_EQ(first_output(), "1\r\n");
  ASSERT_TRUE(looks_come(2));

  // And when it ends, the chain ends with its look still held, and the terminal as the shell
  // had it.
  session->send_keys("q");
  ASSERT_TRUE(session->wait_for_text("chain exit status 0", PATIENCE))
      << session->capture().plain();
  EXPECT_TRUE(session->wait_for_text("tty icanon echo", PATIENCE)) << session->capture().plain();
  EXPECT_FALSE(alternate_screen_on(*session));
  // No process is left waiting at the gate: each look ended with its program.
  EXPECT_FALSE(look_still_held());
}

}  // namespace
