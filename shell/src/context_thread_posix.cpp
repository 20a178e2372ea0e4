/*
 * Runs one job on a POSIX thread with the requested stack size and blocks the caller until it
 * ends.
 */
#include <pthread.h>

#include <cstring>

#include "shell/src/context_thread.h"

namespace orvanta {
namespace {

struct Call {
  ThreadJob job;
  void* arg;
};

void* call(void* p) {
  auto* c = static_cast<Call*>(p);
  c->job(c->arg);
  return nullptr;
}

}  // namespace

Result<bool> run_on_own_thread(std::size_t stack_size, ThreadJob job, void* arg) {
  // The new thread reads this local through a pointer, which stays valid because the join comes
  // before the return.
  Call c{job, arg};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The pthread calls return their error number, and a refused stack size skips the thread's
  // creation.
  int err = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  if (err == 0) err = pthread_create(&thread, &attr, call, &c);
  pthread_attr_destroy(&attr);
  if (err != 0) return Error{std::strerror(err)};
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace orvanta
