#pragma once

// The shown page as plain text, for those who read the screen with a screen reader beside the
// page's picture.

#include <string>
#include <string_view>

#include "platform/host.h"

namespace qv {

// The text of `codes`, a line of code page 437 bytes, in UTF-8: the frame, line and block glyphs
// (the counting squares among them), the control codes and the blanks taken as blanks, every run
// of blanks folded into one and none at either end.
std::string readable_text(std::string_view codes);

// The text of `cells`: each row's readable_text, the rows that hold anything parted by line
// feeds.
std::string screen_text(const PageCells& cells);

}  // namespace qv
