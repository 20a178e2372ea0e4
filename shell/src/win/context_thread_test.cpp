#include "shell/src/context_thread.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "shell/src/run.h"

namespace orvanta {
namespace {

// The whole reservation is the thread's stack: a smaller one would overflow while the context is
// built, long before the 8 MiB are used.
TEST(ContextThread, RunsTheJobOnAStackOfTheWholeReservation) {
  struct Seen {
    ULONG_PTR low = 0, high = 0;
    DWORD thread = 0;
  } seen;
  auto job = [](void* p) {
    auto* s = static_cast<Seen*>(p);
    GetCurrentThreadStackLimits(&s->low, &s->high);
    s->thread = GetCurrentThreadId();
  };
  ASSERT_TRUE(run_on_own_thread(kContextThreadStack, job, &seen).ok());
  EXPECT_NE(seen.thread, GetCurrentThreadId());
  EXPECT_GE(seen.high - seen.low, kContextThreadStack);
}

// A reservation that no address space holds: the thread is not made, the job does not run, and
// the error is the system's own text (which run.h reports after "unable to create thread ...").
TEST(ContextThread, AThreadThatCannotBeMadeIsAnErrorWithTheSystemsText) {
  bool ran = false;
  auto job = [](void* p) { *static_cast<bool*>(p) = true; };
  const auto made = run_on_own_thread(std::size_t{1} << 62, job, &ran);
  ASSERT_FALSE(made.ok());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(made.message().empty());
}

}  // namespace
}  // namespace orvanta
