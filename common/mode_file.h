#pragma once

// The mode file "mix.dat" that carries the chosen problem kind from the menu to the game, and
// the notice both programs show while one gives way to the other.

#include "common/program.h"

namespace qv {

// The problem kind, as the mode file carries it. The menu never writes MODE_STOP: a game
// started with it stops at its first problem.
inline constexpr int MODE_MIXED = 0;
inline constexpr int MODE_SUB = 1;
inline constexpr int MODE_ADD = 2;
inline constexpr int MODE_STOP = 3;

// The file numbers under which each program holds the mode file open: the menu from its start
// to the hand-over, the game while it reads it (its file 1 holds the open tune file).
inline constexpr int MODE_FILE_NUMBER_MENU = 1;
inline constexpr int MODE_FILE_NUMBER_GAME = 2;

inline constexpr const char* MODE_FILE_NAME = "mix.dat";

// Hides the cursor, clears the screen and shows "Please Wait!" blinking yellow at row 12,
// column 14, and tells the host's listener of play; leaves blinking yellow on black and the
// cursor at row 13, column 1.
void show_please_wait(Runtime& runtime);

// The game's side: opens "mix.dat" as file 2, reads one number item and closes file 2, each as
// a step under the error trap; returns the value read.
float read_mode_file(Runtime& runtime);

// The menu's side: shows "Please Wait!", then writes
// `play_mode` to file 1 (the mode file, open since the menu's start), closes all files and starts
// "dovex", each as a step under the error trap. A start that the handler gives up ends the program.
[[noreturn]] void hand_over_to_game(Runtime& runtime, float play_mode);

}  // namespace qv
