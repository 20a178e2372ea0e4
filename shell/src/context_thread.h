// One job on a thread of its own with a stack of a chosen size, waited for: how the run procedure
// builds the application context (run.h).
//
// Each platform has its own file: POSIX threads (context_thread_posix.cpp) and Win32 threads
// (win/context_thread.cpp).
// Does not: catch what the job throws (the job must not throw), or keep the thread past the job.
// Needs nothing beyond the standard library and result.h.
#pragma once

#include <cstddef>

#include "common/result.h"

namespace orvanta {

using ThreadJob = void (*)(void* arg);

// Runs job(arg) on a new thread with `stack_size` bytes of stack and waits until it returns. The
// error is the system's text of why the thread could not be created.
Result<bool> run_on_own_thread(std::size_t stack_size, ThreadJob job, void* arg);

}  // namespace orvanta
