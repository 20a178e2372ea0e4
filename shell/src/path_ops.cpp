#include "shell/src/path_ops.h"

#include <vector>

namespace orvanta::path_ops {

const std::string_view kSeparator = "/";
const std::string_view kDelimiter = ":";

namespace {

// Node's normalizeString: resolves "." and ".." over the segments of `path`.
std::string normalize_segments(std::string_view path, bool allow_above_root) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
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
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';
  std::string out = normalize_segments(path, !absolute);
  if (out.empty() && !absolute) return trailing ? "./" : ".";
  if (!out.empty() && trailing) out += '/';
  return absolute ? "/" + out : out;
}

std::string join(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view working_directory) {
  std::string resolved;
  bool absolute = false;
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = *it + "/" + resolved;
    absolute = is_absolute(*it);
  }
  if (!absolute) {
    resolved = std::string(working_directory) + "/" + resolved;
    absolute = is_absolute(working_directory);
  }
  std::string out = normalize_segments(resolved, !absolute);
  if (absolute) return "/" + out;
  return out.empty() ? "." : out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const std::string_view trimmed = strip_trailing_slashes(path);
  const auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view dir = trimmed.substr(0, slash);
  dir = strip_trailing_slashes(dir);
  if (dir.empty()) return "/";
  return std::string(dir);
}

std::string basename(std::string_view path, std::string_view suffix) {
  const std::string_view trimmed = strip_trailing_slashes(path);
  if (trimmed == "/") return "";
  const auto slash = trimmed.rfind('/');
  std::string_view base = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
    base.remove_suffix(suffix.size());
  }
  return std::string(base);
}

std::string extname(std::string_view path) {
  const std::string base = basename(path);
  const auto dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

}  // namespace orvanta::path_ops
