// How deeply a JSON text nests, read without parsing it, so that a reader can refuse a document
// before anything recurses over it: nlohmann-json parses without recursion, but copies, compares
// and writes values recursively, and our own readers walk documents recursively, so a text nested
// some hundred thousand levels deep would overflow the stack of whatever handles it.
//
// Reads the text as JSON's lexical rules do (brackets inside strings do not count); the rest of
// the text need not be valid JSON. Pure, header-only, allocates nothing. Shared by the engine's
// readers and the shell's page channel.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvanta {

// The deepest nesting of lists and objects that any reader takes: 512 levels hold scenes some
// 250 nodes deep, far past what an editor writes.
inline constexpr std::size_t kMaxJsonDepth = 512;

// The offset of the first "[" or "{" that opens a level past `levels`, or nothing.
inline std::optional<std::size_t> json_nesting_past(std::string_view json_text, std::size_t levels = kMaxJsonDepth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    const char c = json_text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > levels) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace orvanta
