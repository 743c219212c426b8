#pragma once

// What the two programs of the hand-over test share: printing over a whole row, and running a
// program's body on the real host.

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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
  std::unique_ptr<qv::RealHost> real_host;
  try {
    real_host = std::make_unique<qv::RealHost>(qv::ProgramOptions{});
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "%s: %s\n", program, failure.what());
    return 1;
  }
  const int exit_code = qv::run_main(real_host->host(), module, body);
  return qv::end_process(std::move(real_host), exit_code);
}

}  // namespace handover
