// The run procedure on Windows: the context built on its own thread, and the failures that end
// the process with status 101 and their reports.
#include "shell/src/run.h"

#include <gtest/gtest.h>

#include "shell/src/test_support/run_stand_ins.h"

namespace orvanta {
namespace {

using testing::failing_context;
using testing::shell_never_started;
using testing::shell_that_runs;
using testing::tiny_context;

TEST(WindowsRun, BuildsTheContextThenRunsTheShell) { EXPECT_EQ(run(tiny_context, shell_that_runs), 7); }

// The reports are text on stderr, whose lines end in CR LF on Windows.
TEST(WindowsRunDeathTest, FailureInsideTheContextThreadIsReportedTwice) {
  EXPECT_EXIT(run(failing_context, shell_never_started), ::testing::ExitedWithCode(101),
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
