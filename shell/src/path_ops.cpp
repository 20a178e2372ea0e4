/*
 * Computes POSIX paths as text. normalize, join and resolve rest on normalize_segments, whose
 * result has no slash at either end, so they put back the root themselves and, except for resolve,
 * a trailing slash. dirname and basename cut at the last slash and leave "." and ".." unresolved;
 * extname works on what basename returns.
 */
#include "shell/src/path_ops.h"

#include "shell/src/path_segments.h"

namespace orvanta::path_ops {

const std::string_view kSeparator = "/";
const std::string_view kDelimiter = ":";

namespace {

// With `allow_above_root` false a ".." that has nothing to take back is dropped, so "/../a" gives
// "a"; with it true, "../a" keeps its "..".
std::string normalize_segments(std::string_view path, bool allow_above_root) {
  return path_segments::normalize(path, allow_above_root, [](char c) { return c == '/'; }, '/');
}

// Stops at one character so that the root survives: "//" becomes "/", not "".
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
  // For the root itself `out` is empty; adding a slash here would turn "/" into "//" on the next
  // line.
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
  // Goes from right to left and stops at the first absolute part: {"x", "/root", "y/"} builds
  // "/root/y//" and never looks at "x". Normalising then folds the extra slashes.
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = *it + "/" + resolved;
    absolute = is_absolute(*it);
  }
  if (!absolute) {
    resolved = std::string(working_directory) + "/" + resolved;
    // The working directory may itself be relative; the result is then relative too, and keeps its
    // leading "..".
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
  // Nothing before the slash means that it was the root's own, as in "/a".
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

std::string extname(std::string_view path) { return path_segments::extension(basename(path)); }

}  // namespace orvanta::path_ops
