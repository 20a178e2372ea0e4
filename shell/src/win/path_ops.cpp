// Windows paths, after Node's path.win32: "/" and "\" both separate, "\" is written, and a path
// may start at a root: a drive ("C:\", absolute; "C:", relative to that drive), a share
// ("\\server\share\"), or a lone separator (the current drive's root).
#include "shell/src/path_ops.h"

#include <algorithm>
#include <cctype>

#include "shell/src/path_segments.h"

namespace orvanta::path_ops {

const std::string_view kSeparator = "\\";
const std::string_view kDelimiter = ";";

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Root {
  std::size_t end = 0;  // where the path after the root begins
  std::string device;   // "C:", "\\server\share"; empty for none
  bool absolute = false;
};

Root root_of(std::string_view p) {
  Root r;
  if (p.empty()) return r;
  if (is_separator(p[0])) {
    r.absolute = true;
    r.end = 1;
    if (p.size() < 2 || !is_separator(p[1])) return r;
    // A share: two separators, the server, separators, the share name.
    std::size_t j = 2;
    const std::size_t server = j;
    while (j < p.size() && !is_separator(p[j])) ++j;
    if (j == server || j == p.size()) return r;
    const std::string_view server_name = p.substr(server, j - server);
    while (j < p.size() && is_separator(p[j])) ++j;
    const std::size_t share = j;
    while (j < p.size() && !is_separator(p[j])) ++j;
    if (j == share) return r;
    r.device = "\\\\" + std::string(server_name) + "\\" + std::string(p.substr(share, j - share));
    r.end = j < p.size() ? j + 1 : j;  // the separator after the share belongs to the root
  } else if (p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':') {
    r.device = std::string(p.substr(0, 2));
    r.end = 2;
    if (p.size() > 2 && is_separator(p[2])) {
      r.absolute = true;
      r.end = 3;
    }
  }
  return r;
}

std::string normalize_segments(std::string_view path, bool allow_above_root) {
  return path_segments::normalize(path, allow_above_root, is_separator, '\\');
}

// The root as it is written: the device, then "\" when the path is absolute.
std::string written_root(const Root& r) { return r.device + (r.absolute ? "\\" : ""); }

bool same_device(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The path less the separators that end it, but never less than its root.
std::string_view strip_trailing_separators(std::string_view path, std::size_t root_end) {
  while (path.size() > root_end && path.size() > 1 && is_separator(path.back())) path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_absolute(std::string_view path) { return root_of(path).absolute; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const Root r = root_of(path);
  std::string tail = normalize_segments(path.substr(r.end), !r.absolute);
  if (tail.empty() && !r.absolute) tail = ".";
  if (!tail.empty() && is_separator(path.back())) tail += '\\';
  // A share alone is a root folder: it ends in a separator.
  if (tail.empty() && r.device.starts_with("\\\\")) return r.device + "\\";
  return written_root(r) + tail;
}

std::string join(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += '\\';
    joined += p;
  }
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view working_directory) {
  std::string device, tail;
  bool absolute = false;
  const auto take = [&](std::string_view p) {
    if (p.empty()) return;
    const Root r = root_of(p);
    // A part on another drive than the one found so far belongs to that drive, not to this path.
    if (!r.device.empty() && !device.empty() && !same_device(r.device, device)) return;
    if (device.empty()) device = r.device;
    if (!absolute) {
      tail = std::string(p.substr(r.end)) + "\\" + tail;
      absolute = r.absolute;
    }
  };
  for (auto it = parts.rbegin(); it != parts.rend() && !(absolute && !device.empty()); ++it) take(*it);
  if (!(absolute && !device.empty())) {
    const Root cwd = root_of(working_directory);
    if (!device.empty() && !cwd.device.empty() && !same_device(device, cwd.device)) {
      absolute = true;  // another drive than the working directory's: from that drive's root
    } else {
      take(working_directory);
    }
  }
  const std::string out = normalize_segments(tail, !absolute);
  if (absolute) return device + "\\" + out;
  return device + out == "" ? "." : device + out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const Root r = root_of(path);
  const std::string_view trimmed = strip_trailing_separators(path, r.end);
  std::size_t i = trimmed.size();
  while (i > r.end && !is_separator(trimmed[i - 1])) --i;
  if (i <= r.end) return r.end ? std::string(path.substr(0, r.end)) : ".";
  return std::string(strip_trailing_separators(trimmed.substr(0, i), r.end));
}

std::string basename(std::string_view path, std::string_view suffix) {
  const Root r = root_of(path);
  // A drive's letter is no part of a name; a share's name is its root.
  const std::size_t start = r.device.size() == 2 ? 2 : r.end;
  std::string_view rest = path.substr(std::min(start, path.size()));
  while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
  std::size_t i = rest.size();
  while (i > 0 && !is_separator(rest[i - 1])) --i;
  std::string_view base = rest.substr(i);
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) base.remove_suffix(suffix.size());
  return std::string(base);
}

std::string extname(std::string_view path) { return path_segments::extension(basename(path)); }

}  // namespace orvanta::path_ops
