// The run procedure on Windows: the context built on its own thread, and the failures that end
// the process with status 101 and their reports.
#include "shell/src/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace orvanta {
namespace {

AppContext tiny_context() {
  AppContext ctx;
  ctx.config.product_name = "orvanta";
  return ctx;
}

Result<int> shell_that_runs(const AppContext& ctx, SetupHook setup) {
  if (ctx.config.product_name != "orvanta") return Error{"wrong context"};
  auto hooked = setup(ctx);
  if (!hooked) return Error{"Failed to setup app: " + hooked.message()};
  return 7;
}

TEST(WindowsRun, BuildsTheContextThenRunsTheShell) { EXPECT_EQ(run(tiny_context, shell_that_runs), 7); }

// The reports are text on stderr, whose lines end in CR LF on Windows.
TEST(WindowsRunDeathTest, FailureInsideTheContextThreadIsReportedTwice) {
  auto failing = []() -> AppContext { throw std::runtime_error("the catalogue holds no start page /index.html"); };
  auto never = [](const AppContext&, SetupHook) -> Result<int> {
    std::fprintf(stderr, "shell started\n");
    return 0;
  };
  EXPECT_EXIT(run(failing, never), ::testing::ExitedWithCode(101),
              "^thread 'context' failed at .*run\\.cpp:\\d+:\r?\n"
              "the catalogue holds no start page /index.html\r?\n"
              "error: failed to create the generated application context\r?\n$");
}

TEST(WindowsRunDeathTest, ShellErrorsEndTheProcessWith101) {
  auto failing_shell = [](const AppContext&, SetupHook) -> Result<int> {
    return Error{"Failed to setup app: no WebView2 runtime installed"};
  };
  EXPECT_EXIT(run(tiny_context, failing_shell), ::testing::ExitedWithCode(101),
              "^Failed to setup app: no WebView2 runtime installed\r?\n$");
}

}  // namespace
}  // namespace orvanta
