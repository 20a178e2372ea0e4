// The report of failures that the shell survives but should never meet: a command handler that
// threw instead of answering an error.
//
// Each command is reported the first time it fails, as one line
// "internal error in <command>: <what>"; its later failures go unreported, so a page that repeats
// a failing call cannot flood the log. The lines go to standard error unless a sink is given.
// Does not: answer the page (dispatch.h does), or end the run.
// Main thread only. Needs nothing beyond the standard library.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace orvanta {

class FailureLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // Writes to `sink`, or to standard error when it is empty.
  explicit FailureLog(Sink sink = {});

  // Reports that `command` failed with `what`, unless it was reported before.
  void report(std::string_view command, std::string_view what);

 private:
  Sink sink_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace orvanta
