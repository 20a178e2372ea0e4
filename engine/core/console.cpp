#include "engine/core/console.h"

#include <cstdio>
#include <string>
#include <utility>

namespace orvanta::engine {
namespace {
ConsoleSink& sink() {
  static ConsoleSink s;
  return s;
}
ConsoleSink& output() {
  static ConsoleSink o;
  return o;
}
}  // namespace

void console_warn(std::string_view message) {
  if (const ConsoleSink& s = sink()) {
    s(message);
    return;
  }
  const std::string line = "orvanta: " + std::string(message);
  if (const ConsoleSink& o = output()) {
    o(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

ConsoleSink set_console_sink(ConsoleSink s) { return std::exchange(sink(), std::move(s)); }

ConsoleSink set_console_output(ConsoleSink o) { return std::exchange(output(), std::move(o)); }

}  // namespace orvanta::engine
