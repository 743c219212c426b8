#pragma once

// The shown page as plain text, for those who read the screen with a screen reader beside the
// page's picture.

#include <string>

#include "platform/host.h"

namespace qv {

// The text of `cells` in UTF-8: each row's characters, with the frame, line and block glyphs of
// code page 437 (the counting squares among them) taken as blanks, every run of blanks folded into
// one and none at either end; the rows that hold anything, parted by line feeds.
std::string screen_text(const PageCells& cells);

}  // namespace qv
