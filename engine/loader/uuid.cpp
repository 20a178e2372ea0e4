/*
 * Checks identifiers by scanning their characters in place, and the longer form hands the part
 * before its first "@" to the plain uuid check.
 */
#include "engine/loader/uuid.h"

namespace orvanta::loader {

bool is_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Each hyphen follows its digit group: 8, then 8+1+4 = 13, 18 and 23.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool is_asset_id(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return is_uuid(text);
  const std::string_view sub = text.substr(at + 1);
  // "uuid@" fails on the empty name; a second "@" ends up in sub and fails below.
  if (!is_uuid(text.substr(0, at)) || sub.empty()) return false;
  for (char c : sub)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace orvanta::loader
