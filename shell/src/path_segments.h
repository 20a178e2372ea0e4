// What POSIX and Windows paths share, after Node's path module: resolving "." and ".." over the
// segments of a path, and the extension of a last segment (path_ops.cpp, win/path_ops.cpp).
//
// Does not: know roots or which characters separate (the caller says).
// Pure, header-only; needs nothing beyond the standard library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::path_segments {

// The segments of `path` less "." and empty ones, ".." taking back the one before it (or kept,
// when `allow_above_root`), joined with `separator`.
template <typename IsSeparator>
std::string normalize(std::string_view path, bool allow_above_root, IsSeparator is_separator, char separator) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == ".") {
    } else if (seg == "..") {
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (allow_above_root) {
        segments.push_back(seg);
      }
    } else {
      segments.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out += separator;
    out += segments[i];
  }
  return out;
}

// The extension of a last segment from its last dot: "" for none, for dot files and for "..".
inline std::string extension(std::string_view base) {
  const auto dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || base == "..") return "";
  return std::string(base.substr(dot));
}

}  // namespace orvanta::path_segments
