/*
 * One pass with a depth counter and an in-string flag decides whether a text exceeds the limit,
 * stopping at the first bracket past it.
 */
#include "shell/src/json_nesting.h"

namespace orvanta {

bool nests_deeper_than(std::string_view json_text, std::size_t levels) {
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
      if (++depth > levels) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket with nothing open is skipped, since the unsigned depth would wrap.
      --depth;
    }
  }
  return false;
}

}  // namespace orvanta
