/*
 * Non-empty log lines are trimmed, tried as Mesa's form, then as ANGLE's, and written out behind
 * the file name and context. The parsers take their text by value and consume it piece by piece,
 * so a failed try leaves the caller's line whole for the next one. A parsed line number first
 * loses the engine's prepended lines and is then mapped to the file.
 */
#include "engine/render/detail/shader_log.h"

#include <cctype>
#include <optional>

namespace orvanta::render::detail {
namespace {

struct LogLine {
  int line = 0;
  std::string message;
};

// Takes decimal digits off the front of s; without a digit s stays as it was.
std::optional<int> read_int(std::string_view& s) {
  size_t n = 0;
  int value = 0;
  while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n]))) {
    value = value * 10 + (s[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

bool eat(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// "0:12(5): error: text" (Mesa).
std::optional<LogLine> parse_mesa(std::string_view s) {
  // The leading number and the one in parentheses must be present but are dropped.
  if (!read_int(s) || !eat(s, ":")) return std::nullopt;
  auto line = read_int(s);
  if (!line || !eat(s, "(") || !read_int(s) || !eat(s, "): ")) return std::nullopt;
  return LogLine{*line, std::string(s)};
}

// "ERROR: 0:12: text" or "WARNING: 0:12: text" (ANGLE).
std::optional<LogLine> parse_angle(std::string_view s) {
  // Puts back the severity that eat removed, in Mesa's style: "ERROR: 0:12: x" becomes "error: x".
  std::string_view kind;
  if (eat(s, "ERROR: ")) {
    kind = "error: ";
  } else if (eat(s, "WARNING: ")) {
    kind = "warning: ";
  } else {
    return std::nullopt;
  }
  if (!read_int(s) || !eat(s, ":")) return std::nullopt;
  auto line = read_int(s);
  if (!line || !eat(s, ": ")) return std::nullopt;
  return LogLine{*line, std::string(kind) + std::string(s)};
}

}  // namespace

int source_file_line(std::span<const int> file_lines, int first_line, int source_line) {
  if (file_lines.empty()) return first_line + source_line - 1;
  // Compilers name the line after the last one for errors at the end of the source.
  const int n = static_cast<int>(file_lines.size());
  return source_line <= n ? file_lines[static_cast<size_t>(source_line - 1)] : file_lines.back() + source_line - n;
}

std::string format_shader_log(std::string_view log, const ShaderOrigin& origin) {
  std::string out;
  while (!log.empty()) {
    const size_t end = log.find('\n');
    std::string_view raw = log.substr(0, end);
    log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
    if (raw.empty()) continue;

    std::optional<LogLine> parsed = parse_mesa(raw);
    if (!parsed) parsed = parse_angle(raw);
    if (!out.empty()) out += '\n';
    out += origin.file;
    if (parsed) {
      const int source_line = parsed->line - origin.prepended_lines;
      if (source_line >= 1) {
        out += ":" + std::to_string(source_file_line(origin.file_lines, origin.first_line, source_line));
      } else {
        // The error lies in what the engine prepended (#version, the macro #defines).
        out += ": (prelude line " + std::to_string(parsed->line) + ")";
      }
      out += ": " + origin.context + ": ";
      out += parsed->message;
    } else {
      out += ": " + origin.context + ": ";
      out += raw;
    }
  }
  // Reached when the log is empty or holds only blank lines.
  if (out.empty()) out = origin.file + ": " + origin.context + ": (the driver gave no log)";
  return out;
}

}  // namespace orvanta::render::detail
