/*
 * Writes one line for a command's first failure and remembers its name to drop repeats.
 */
#include "shell/src/failure_log.h"

#include <cstdio>

namespace orvanta {

FailureLog::FailureLog(Sink sink) : sink_(std::move(sink)) {
  if (!sink_) {
    sink_ = [](std::string_view line) {
      // A string_view need not end in a null, so its length is passed along.
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stderr);
    };
  }
}

void FailureLog::report(std::string_view command, std::string_view what) {
  if (!reported_.emplace(command).second) return;
  sink_("internal error in " + std::string(command) + ": " + std::string(what));
}

}  // namespace orvanta
