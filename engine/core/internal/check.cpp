/*
 * Ends the process through abort, so no destructors or atexit handlers run.
 */
#include "engine/core/internal/check.h"

#include <cstdio>
#include <cstdlib>

namespace orvanta::engine::detail {

void fail(const char* message) {
  std::fprintf(stderr, "orvanta engine: %s\n", message);
  std::abort();
}

}  // namespace orvanta::engine::detail
