// What the fuzz targets share: the input as text, and how a target reports a broken property.
//
// A target checks more than "no crash": when a property it states fails (a scene that loads but
// does not save back the same), fail() prints what broke and aborts, so that libFuzzer saves the
// input as a crash like any other finding. Each target defines LLVMFuzzerTestOneInput; the
// libFuzzer build (preset fuzz) links libFuzzer's main, the sanitizer build links seed_driver.cpp,
// which runs each target once over its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#define ORVANTA_FUZZ_TARGET extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)

namespace orvanta::fuzz {

// Reports a broken property and aborts.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz: property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before its first newline and the text after it (all of it and "" when it has none).
inline std::pair<std::string_view, std::string_view> split_first_line(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos) return {text, {}};
  return {text.substr(0, newline), text.substr(newline + 1)};
}

}  // namespace orvanta::fuzz
