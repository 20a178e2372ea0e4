#include "engine/core/console.h"

#include <cstdio>
#include <string>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace orvanta::engine {
namespace {
ConsoleSink& sink() {
  static ConsoleSink s;
  return s;
}
}  // namespace

void console_warn(std::string_view message) {
  if (const ConsoleSink& s = sink()) {
    s(message);
    return;
  }
  const std::string line = "orvanta: " + std::string(message);
#ifdef __EMSCRIPTEN__
  emscripten_log(EM_LOG_WARN | EM_LOG_CONSOLE, "%s", line.c_str());
#else
  std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

ConsoleSink set_console_sink(ConsoleSink s) { return std::exchange(sink(), std::move(s)); }

}  // namespace orvanta::engine
