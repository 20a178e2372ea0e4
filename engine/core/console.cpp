/*
 * Offers each message to one taker: an installed sink gets the bare text, otherwise the prefixed
 * line goes to the installed output, or to standard error when there is none.
 */
#include "engine/core/console.h"

#include <cstdio>
#include <string>
#include <utility>

namespace orvanta::engine {
namespace {
// Built on first use, so a message written during another source's static initialisation still
// finds it constructed.
ConsoleSink& sink() {
  static ConsoleSink s;
  return s;
}
ConsoleOutput& output() {
  static ConsoleOutput o;
  return o;
}

void write(ConsoleLevel level, std::string_view message) {
  if (const ConsoleSink& s = sink()) {
    s(message);
    return;
  }
  const std::string line = "orvanta: " + std::string(message);
  if (const ConsoleOutput& o = output()) {
    o(level, line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}
}  // namespace

void console_warn(std::string_view message) { write(ConsoleLevel::Warning, message); }

void console_error(std::string_view message) { write(ConsoleLevel::Error, message); }

ConsoleSink set_console_sink(ConsoleSink s) { return std::exchange(sink(), std::move(s)); }

ConsoleOutput set_console_output(ConsoleOutput o) { return std::exchange(output(), std::move(o)); }

}  // namespace orvanta::engine
