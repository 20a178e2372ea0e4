// Test support for the run procedure's tests (run.h) on each system: a small context and stand-ins
// for the context's builder and for the shell, so that run() is checked without a window system.
//
// Does not: check what run() writes (each system's test does: its lines end as that system's do).
// Needs nothing beyond run.h.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include "shell/src/run.h"

namespace orvanta::testing {

// The context as a builder that finds nothing wrong makes it, reduced to the product name.
inline AppContext tiny_context() {
  AppContext ctx;
  ctx.config.product_name = "orvanta";
  return ctx;
}

// A builder that fails inside the context thread.
inline AppContext failing_context() { throw std::runtime_error("the catalogue holds no start page /index.html"); }

// A shell that runs the setup hook and answers 7; a failed hook fails it as run_shell fails.
inline Result<int> shell_that_runs(const AppContext& ctx, SetupHook setup) {
  if (ctx.config.product_name != "orvanta") return Error{"wrong context"};
  auto hooked = setup(ctx);
  if (!hooked) return Error{"Failed to setup app: " + hooked.message()};
  return 7;
}

// A shell that must not be started: it says so on stderr if it is.
inline Result<int> shell_never_started(const AppContext&, SetupHook) {
  std::fprintf(stderr, "shell started\n");
  return 0;
}

}  // namespace orvanta::testing
