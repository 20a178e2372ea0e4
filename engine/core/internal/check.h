// Internal: stops the program on a broken precondition (a programming error, never bad data).
// Bad data is reported through Result and Status instead.
#pragma once

namespace orvanta::engine::detail {

// Writes "orvanta engine: <message>" to the standard error stream and aborts.
[[noreturn]] void fail(const char* message);

inline void require(bool condition, const char* message) {
  if (!condition) fail(message);
}

}  // namespace orvanta::engine::detail
