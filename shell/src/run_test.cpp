/*
 * Checks the return value of a normal run, the stack of the context thread and the output of each
 * start-up failure. Failures end the process, so those cases run as death tests that match the
 * exit status and the text on standard error.
 */
#include "shell/src/run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "shell/src/test_support/run_stand_ins.h"

namespace orvanta {
namespace {

using testing::failing_context;
using testing::shell_never_started;
using testing::shell_that_runs;
using testing::tiny_context;

// The 7 is the shell runner's own status, handed back unchanged.
TEST(Run, BuildsTheContextThenRunsTheShell) { EXPECT_EQ(run(tiny_context, shell_that_runs), 7); }

TEST(Run, ContextThreadHasTheLargeStack) {
  std::size_t stack = 0;
  auto measure = [&]() {
    pthread_attr_t attr;
    // run() calls the builder on the context thread, so pthread_self() names that thread and not
    // the test's.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return tiny_context();
  };
  run(measure, shell_that_runs);
  // At least, not exactly, because the system may round a stack size up.
  EXPECT_GE(stack, kContextThreadStack);
}

// Death tests fork a process that must not inherit other threads' state.
class RunDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RunDeathTest, FailureInsideTheContextThreadIsReportedTwice) {
  // The closing "$" makes sure that nothing follows the second report.
  EXPECT_EXIT(run(failing_context, shell_never_started), ::testing::ExitedWithCode(101),
              "thread 'context' failed at .*run\\.cpp:[0-9]+:\n"
              "the catalogue holds no start page /index.html\n"
              "error: failed to create the generated application context\n$");
}

TEST_F(RunDeathTest, ShellErrorsEndTheProcessWith101) {
  auto failing_shell = [](const AppContext&, SetupHook) -> Result<int> {
    return Error{"Failed to setup app: no display"};
  };
  EXPECT_EXIT(run(tiny_context, failing_shell), ::testing::ExitedWithCode(101), "^Failed to setup app: no display\n$");
}

// Leaves the address space just short of what an 8 MiB stack needs, so thread creation fails.
void starve_address_space() {
  // The first number in statm is the total size of the address space in pages.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  // Current size plus 2 MiB: enough for small allocations, too little for the 8 MiB stack.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2u << 20);
  rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
}

TEST_F(RunDeathTest, ThreadThatCannotBeCreatedIsReported) {
  auto unreachable = []() -> AppContext { return tiny_context(); };
  // The limit is set inside the death test's statement, so it binds only the child process and the
  // other tests keep their memory.
  EXPECT_EXIT(
      {
        starve_address_space();
        run(unreachable, shell_that_runs);
      },
      ::testing::ExitedWithCode(101),
      "thread 'main' failed at .*run\\.cpp:[0-9]+:\nunable to create thread with 8MiB stack: .+\n$");
}

}  // namespace
}  // namespace orvanta
