#pragma once

// What the two programs of the hand-over test share: printing over a whole row, and running a
// program's body on the real host.

#include <functional>
#include <string>
#include <string_view>

#include "common/program.h"
#include "platform/real_host.h"

namespace handover {

// Prints `text` over the whole of row `row`.
inline void print_at(qv::TextConsole& console, int row, std::string text) {
  text.resize(qv::SCREEN_COLUMNS, ' ');
  console.locate(row, 1);
  console.print_text(text, qv::LineEnd::No);
}

// Runs `body` as module `module` on the real host and returns the exit code; 1, with a line on
// standard error naming `program`, when there is no terminal to run on.
inline int run_on_real_host(const char* program, std::string_view module,
                            const std::function<void(qv::Runtime&)>& body) {
  return qv::run_on_real_host(program, qv::ProgramOptions{},
                              [&](qv::Host& host) { return qv::run_main(host, module, body); });
}

}  // namespace handover
