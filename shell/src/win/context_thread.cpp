#include <windows.h>

#include <system_error>

#include "shell/src/context_thread.h"

namespace orvanta {
namespace {

struct Call {
  ThreadJob job;
  void* arg;
};

DWORD WINAPI call(void* p) {
  auto* c = static_cast<Call*>(p);
  c->job(c->arg);
  return 0;
}

}  // namespace

Result<bool> run_on_own_thread(std::size_t stack_size, ThreadJob job, void* arg) {
  Call c{job, arg};
  // The size is the stack's reservation, not its first commit: the thread gets the whole address
  // range up front and commits pages as it grows, as the main thread does.
  HANDLE thread = CreateThread(nullptr, stack_size, call, &c, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return Error{std::system_category().message(static_cast<int>(GetLastError()))};
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

}  // namespace orvanta
