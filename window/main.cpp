// The command a person runs: quendravolik opens one window for the whole session and starts the
// menu in it, or runs the menu in the terminal it was started from.

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/program_names.h"
#include "common/progress_record.h"
#include "platform/pixels/psf_font_file.h"
#include "platform/posix/posix_launcher.h"
#include "platform/posix/program_options.h"
#include "platform/posix/user_folder.h"
#include "platform/window_client/window_connection.h"
#include "window/progress_command.h"
#include "window/window_session.h"

// Where an installed quendravolik finds the two programs and its data (the tune files and the
// font), from its own folder.
#ifndef QV_PROGRAMS_FROM_BIN
#define QV_PROGRAMS_FROM_BIN "../lib/quendravolik"
#endif
#ifndef QV_DATA_FROM_BIN
#define QV_DATA_FROM_BIN "../share/quendravolik"
#endif

namespace {

// The font file that the window draws with, in the program folder or the installed data folder
// (cmake/font.cmake names it).
constexpr const char* FONT_FILE = QV_FONT_FILE_NAME;

enum class Screen { Either, Window, Terminal };

struct Options {
  Screen screen = Screen::Either;
  bool fullscreen = false;
  bool mute = false;
  bool wide = false;
  bool no_progress = false;
  // The report of the progress record instead of play, with what it is asked for.
  bool progress = false;
  qv::ProgressRequest progress_request;
  bool progress_option_given = false;  // --since or --png
};

void print_usage(std::FILE* stream) {
  std::fprintf(stream,
               "Usage: quendravolik [--window | --terminal] [--fullscreen] [--mute] [--wide]\n"
               "                    [--no-progress]\n"
               "       quendravolik --progress [--since DAY] [--png FILE]\n"
               "       quendravolik --help | --version\n");
}

// The help names the folder the programs use for their mode file and tune files: the user's
// own folder when installed, the program folder otherwise (`installed` says which).
void print_help(bool installed) {
  print_usage(stdout);
  std::string folder =
      "The programs keep their mode file, and find their tune files, in their own\n"
      "folder:\n  " +
      qv::own_folder() + "\n";
  if (installed) {
    const std::string path =
        qv::user_folder_path(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    folder =
        "The programs keep their mode file, and find their tune files, in a folder of\n"
        "your own, made at the first start:\n  " +
        (path.empty() ? std::string("$XDG_DATA_HOME/quendravolik") : path) +
        "\nA tune file of your own there is played in place of the installed one.\n";
  }
  std::printf(
      "\n"
      "Quendravolik, an arithmetic drill for young children: starts the menu\n"
      "(dovpick), from which the game (dovex) is chosen, in a window of its own when a\n"
      "display is there, otherwise in this terminal.\n"
      "%s"
      "\n"
      "Options:\n"
      "  --window      open the window (the terminal when the window cannot be opened)\n"
      "  --terminal    run in this terminal\n"
      "  --fullscreen  start the window full screen (Alt+Enter switches)\n"
      "  --mute        play no sound\n"
      "  --wide        in a terminal, give each cell two columns\n"
      "  --no-progress keep no record of the problems answered\n"
      "  --help        show this help and exit\n"
      "  --version     show the version and exit\n"
      "\n"
      "The game adds a line for each problem answered to progress.csv in the programs'\n"
      "folder; nothing leaves this machine. For parents:\n"
      "  --progress    print the report of that record: days played, problems, right\n"
      "                at the first and the second try, the mean time to a right\n"
      "                answer and the facts missed most, the last 7 days against the\n"
      "                7 before, with a chart by day in a terminal\n"
      "  --since DAY   with --progress: the days from DAY (as 2027-01-04) on\n"
      "  --png FILE    with --progress: also draw the report into the picture FILE\n",
      folder.c_str());
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "quendravolik: %s\n", message.c_str());
  print_usage(stderr);
  std::fprintf(stderr, "Try 'quendravolik --help' for more information.\n");
  return 2;
}

// Where the programs and their files are.
struct Layout {
  std::string programs;  // the folder of dovpick and dovex
  std::string font;      // the font file
  std::string data;      // the installed tune files and font; empty in a program folder
};

// A program folder (the build's, or one laid out by hand) holds the programs beside
// quendravolik, and becomes the programs' current folder. An installed quendravolik
// finds them in their own folders below its prefix.
Layout find_layout() {
  const std::string own = qv::own_folder();
  if (::access((own + "/" + std::string(qv::MENU_PROGRAM)).c_str(), X_OK) == 0) {
    return Layout{own, own + "/" + FONT_FILE, ""};
  }
  const std::string data = own + "/" + QV_DATA_FROM_BIN;
  return Layout{own + "/" + QV_PROGRAMS_FROM_BIN, data + "/" + FONT_FILE, data};
}

// The path of the user's program folder of an installed quendravolik; empty, with a message, when
// there is none.
std::string user_folder() {
  std::string folder = qv::user_folder_path(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (folder.empty())
    qv::print_error("quendravolik", "no folder for the programs' files\nset HOME");
  return folder;
}

// Makes the user's program folder (mode file, tune files linked in) the current folder of an
// installed quendravolik; false, with a message, when that cannot be done.
bool enter_user_folder(const std::string& data) {
  const std::string folder = user_folder();
  if (folder.empty()) return false;
  const qv::Outcome<std::string> prepared = qv::prepare_user_folder(folder, data);
  if (!prepared.made) {
    qv::print_error("quendravolik", prepared.problem);
    return false;
  }
  if (::chdir(prepared.made->c_str()) != 0) {
    qv::print_error("quendravolik", std::string("cannot enter the programs' folder: ") +
                                        std::strerror(errno) + "\n" + *prepared.made);
    return false;
  }
  return true;
}

bool display_present() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The folder whose record the report reads: the program folder, or the user's folder when
// installed (which the report does not make). Empty, with a message, when there is none.
std::string progress_folder(const Layout& layout) {
  if (layout.data.empty()) return layout.programs;
  return user_folder();
}

// Makes a program folder the programs' current folder, wherever quendravolik was started from,
// since the programs look for their mode file and tune files there; false, with a message, when
// it cannot be entered.
bool enter_program_folder(const Layout& layout) {
  if (::chdir(layout.programs.c_str()) == 0) return true;
  qv::print_error("quendravolik", std::string("cannot enter the programs' folder: ") +
                                      std::strerror(errno) + "\n" + layout.programs);
  return false;
}

// Runs the menu in this terminal in place of this process; returns only when it cannot start.
int run_in_terminal(const std::string& menu) {
  unsetenv(qv::WINDOW_VARIABLE);
  char* const arguments[] = {const_cast<char*>(menu.c_str()), nullptr};
  ::execv(menu.c_str(), arguments);
  qv::print_error("quendravolik",
                  std::string("cannot start the menu: ") + std::strerror(errno) + "\n" + menu);
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--help" || argument == "-h") {
      print_help(!find_layout().data.empty());
      return qv::standard_output_written("quendravolik") ? 0 : 1;
    }
    if (argument == "--version" || argument == "-V") {
      std::printf("quendravolik (Quendravolik) %.*s\n",
                  static_cast<int>(qv::program_version().size()), qv::program_version().data());
      return qv::standard_output_written("quendravolik") ? 0 : 1;
    }
    if (argument == "--window") {
      options.screen = Screen::Window;
    } else if (argument == "--terminal") {
      options.screen = Screen::Terminal;
    } else if (argument == "--fullscreen") {
      options.fullscreen = true;
    } else if (argument == "--mute") {
      options.mute = true;
    } else if (argument == "--wide") {
      options.wide = true;
    } else if (argument == "--no-progress") {
      options.no_progress = true;
    } else if (argument == "--progress") {
      options.progress = true;
    } else if (argument == "--since" || argument == "--png") {
      if (index + 1 == argc) return usage_error(std::string(argument) + " needs a value");
      const std::string_view value = argv[++index];
      options.progress_option_given = true;
      if (argument == "--png") {
        options.progress_request.picture_path = value;
      } else {
        options.progress_request.since = qv::parse_progress_date(value);
        if (!options.progress_request.since) {
          return usage_error("--since takes a day as 2027-01-04, not '" + std::string(value) + "'");
        }
      }
    } else {
      return usage_error(std::string("unknown option '") + argv[index] + "'");
    }
  }
  if (options.progress_option_given && !options.progress) {
    return usage_error("--since and --png go with --progress");
  }

  const Layout layout = find_layout();
  if (options.progress) {
    const std::string folder = progress_folder(layout);
    if (folder.empty()) return 1;
    return qv::run_progress_report(folder, options.progress_request, layout.font);
  }

  // The programs take no arguments; they find these settings in the environment.
  if (options.mute) setenv(qv::MUTE_VARIABLE, "1", 1);
  if (options.wide) setenv(qv::WIDE_VARIABLE, "1", 1);
  if (options.no_progress) setenv(qv::PROGRESS_VARIABLE, "0", 1);

  const bool entered =
      layout.data.empty() ? enter_program_folder(layout) : enter_user_folder(layout.data);
  if (!entered) return 1;
  const std::string menu = layout.programs + "/" + std::string(qv::MENU_PROGRAM);
  const bool want_window =
      options.screen == Screen::Window || (options.screen == Screen::Either && display_present());
  if (!want_window) return run_in_terminal(menu);

  const qv::Outcome<qv::ConsoleFont> font = qv::load_psf_font_file(layout.font);
  if (!font.made) {
    qv::print_error("quendravolik",
                    "no usable font for the window; using the terminal\n" + font.problem);
    return run_in_terminal(menu);
  }
  const qv::SessionSettings settings{
      .first_program = menu,
      .fullscreen = options.fullscreen ? qv::StartFullscreen::Yes : qv::StartFullscreen::No};
  const qv::Outcome<int> ended = qv::run_window_session(settings, *font.made);
  if (ended.made) return *ended.made;
  qv::print_error("quendravolik", "cannot open a window; using the terminal\n" + ended.problem);
  return run_in_terminal(menu);
}
