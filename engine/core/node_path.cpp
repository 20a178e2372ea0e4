/*
 * Converts between node names and the escaped text form of a path. Formatting and parsing mirror
 * each other: what format_path_segment escapes, read_segment unescapes, and both treat a lone
 * "[k]" as an unnamed node. Both parsers share read_segment, which advances a common position and
 * leaves it on the "/" or at the end, so its callers decide whether more text may follow.
 */
#include "engine/core/node_path.h"

namespace orvanta::engine {

std::string format_path_segment(std::string_view name, std::size_t occurrence) {
  std::string out;
  out.reserve(name.size() + 4);
  for (char c : name) {
    // "]" needs no escape, because it has a meaning only after an unescaped "[".
    if (c == '\\' || c == '/' || c == '[') out += '\\';
    out += c;
  }
  // An unnamed node always carries its occurrence, so that its segment is never empty.
  if (occurrence != 0 || name.empty()) out += "[" + std::to_string(occurrence) + "]";
  return out;
}

namespace {

// Reads one segment starting at `pos`, stopping at an unescaped "/" or the end.
Result<PathSegment> read_segment(std::string_view path, std::size_t& pos) {
  PathSegment seg;
  bool raw_name_empty = true;
  while (pos < path.size() && path[pos] != '/') {
    char c = path[pos];
    if (c == '\\') {
      if (pos + 1 >= path.size()) return Error{"path \"" + std::string(path) + "\": dangling \"\\\""};
      seg.name += path[pos + 1];
      pos += 2;
      raw_name_empty = false;
      continue;
    }
    if (c == '[') {
      std::size_t close = path.find(']', pos);
      std::string_view digits =
          close == std::string_view::npos ? std::string_view() : path.substr(pos + 1, close - pos - 1);
      // At most nine digits keeps std::stoul within range, and the text must end or reach "/"
      // right after "]". A "]" found in a later segment fails too, since "/" is not a digit.
      bool good = close != std::string_view::npos && !digits.empty() && digits.size() <= 9 &&
                  (close + 1 == path.size() || path[close + 1] == '/');
      for (char d : digits) good = good && d >= '0' && d <= '9';
      if (!good) return Error{"path \"" + std::string(path) + "\": malformed occurrence after \"" + seg.name + "\""};
      seg.occurrence = std::stoul(std::string(digits));
      pos = close + 1;
      raw_name_empty = false;  // "[k]" alone names the k-th unnamed sibling
      break;
    }
    seg.name += c;
    raw_name_empty = false;
    ++pos;
  }
  if (raw_name_empty) return Error{"path \"" + std::string(path) + "\": empty segment"};
  return seg;
}

}  // namespace

Result<std::vector<PathSegment>> parse_node_path(std::string_view path) {
  if (path.empty()) return Error{"empty path"};
  std::vector<PathSegment> segments;
  std::size_t pos = 0;
  while (true) {
    Result<PathSegment> seg = read_segment(path, pos);
    if (!seg) return Error{seg.error()};
    segments.push_back(std::move(*seg));
    if (pos == path.size()) break;
    ++pos;  // the "/"
    if (pos == path.size()) return Error{"path \"" + std::string(path) + "\": empty segment"};
  }
  return segments;
}

Result<PathSegment> parse_path_segment(std::string_view segment) {
  std::size_t pos = 0;
  Result<PathSegment> seg = read_segment(segment, pos);
  if (!seg) return seg;
  // Reading stopped before the end, so pos is on an unescaped "/".
  if (pos != segment.size()) return Error{"path \"" + std::string(segment) + "\": more than one segment"};
  return seg;
}

}  // namespace orvanta::engine
