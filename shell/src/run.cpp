/*
 * Builds the application context on a separate thread, then passes it to the shell runner and
 * returns the runner's status. A job on run()'s stack carries the builder in and the context out,
 * so the thread must have finished before the job is read.
 */
#include "shell/src/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "shell/src/context_thread.h"

namespace orvanta {
namespace {

// A failure report: what failed, in which thread and where, then the message.
[[noreturn]] void fail_in_main(int line, const std::string& message) {
  std::fprintf(stderr, "thread 'main' failed at %s:%d:\n%s\n", __FILE__, line, message.c_str());
  std::fflush(stderr);
  std::exit(kStartupFailureStatus);
}

// `build` is borrowed from run()'s caller. `context` stays empty when the builder throws, which is
// how failure is told.
struct ContextJob {
  const ContextBuilder* build;
  std::optional<AppContext> context;
};

void build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // Exceptions stop here, since one that left the thread would terminate the process before run()
  // could exit with 101.
  try {
    job->context = (*job->build)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "thread 'context' failed at %s:%d:\n%s\n", __FILE__, __LINE__, e.what());
  } catch (...) {
    std::fprintf(stderr, "thread 'context' failed at %s:%d:\nunknown exception\n", __FILE__, __LINE__);
  }
}

// The set-up hook does nothing and reports success.
Result<bool> setup_nothing(const AppContext&) { return true; }

}  // namespace

int run(const ContextBuilder& build_context, const ShellRunner& run_shell) {
  ContextJob job{&build_context, std::nullopt};
  auto joined = run_on_own_thread(kContextThreadStack, build_context_thread, &job);
  if (!joined) fail_in_main(__LINE__, "unable to create thread with 8MiB stack: " + joined.message());

  // The cause was already printed by the thread, so this adds only the outcome.
  if (!job.context) {
    std::fprintf(stderr, "error: failed to create the generated application context\n");
    std::fflush(stderr);
    std::exit(kStartupFailureStatus);
  }

  auto status = run_shell(*job.context, setup_nothing);
  if (!status) {
    std::fprintf(stderr, "%s\n", status.message().c_str());
    std::fflush(stderr);
    std::exit(kStartupFailureStatus);
  }
  return *status;
}

}  // namespace orvanta
