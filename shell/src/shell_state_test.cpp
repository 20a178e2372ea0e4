/*
 * Runs guarded with bodies that return, throw a standard exception or throw an int, and checks the
 * failure kept and the number of loop ends.
 */
#include "shell/src/shell_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvanta {
namespace {

int loops_ended = 0;
void count_end() { ++loops_ended; }

TEST(ShellState, TheFirstFailureInsideACallbackIsTheRunsAndEachEndsTheLoop) {
  const AppContext context{};
  ShellState state{.context = context, .services = {}, .end_event_loop = count_end};
  // The counter is global because end_event_loop is a plain function pointer, which can't carry
  // state.
  loops_ended = 0;

  guarded(state, [] {});
  EXPECT_FALSE(state.failure);
  EXPECT_EQ(loops_ended, 0);

  guarded(state, [] { throw std::runtime_error("the web view is gone"); });
  guarded(state, [] { throw 7; });  // later failures do not replace the first
  EXPECT_EQ(state.failure, "the web view is gone");
  EXPECT_EQ(loops_ended, 2);

  // A fresh state is needed, since the first one already holds a failure.
  ShellState other{.context = context, .services = {}, .end_event_loop = count_end};
  guarded(other, [] { throw 7; });
  EXPECT_EQ(other.failure, "unknown exception");
}

}  // namespace
}  // namespace orvanta
