// The process's run procedure: build the application context on a thread of its own, then run
// the shell with it. Every start-up failure is reported on the standard error stream and ends the
// process with status 101; nothing is retried.
// Does not: show a dialog, or know which backend runs the shell (it is handed the runner).
#pragma once

#include <functional>

#include "shell/src/context.h"
#include "shell/src/shell.h"

namespace orvanta {

inline constexpr int kStartupFailureStatus = 101;
// The context is large and built all at once, hence the dedicated stack.
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

using ContextBuilder = std::function<AppContext()>;
using ShellRunner = std::function<Result<int>(const AppContext&, SetupHook)>;

// Returns the exit status after a normal close; exits with 101 on a start-up failure.
int run(const ContextBuilder& build_context, const ShellRunner& run_shell);

}  // namespace orvanta
