/*
 * Reduces measured frame times to single figures and writes the finished rows, or an error, as
 * JSON by hand. Both JSON writers put their text through append_string(), which keeps the quoting
 * valid.
 */
#include "engine/render/frame_breakdown.h"

#include <algorithm>
#include <cstdio>

namespace orvanta::render {

// Takes its argument by value because it sorts it; the caller's order stays as it was.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Subtracts pair by pair before taking the median: differences of 3, -1 and 2 give 2, while -3, -1
// and 1 give -1, returned as 0.
double pass_off_cost(std::span<const double> with, std::span<const double> without) {
  std::vector<double> differences;
  const std::size_t n = std::min(with.size(), without.size());
  for (std::size_t i = 0; i < n; ++i) differences.push_back(with[i] - without[i]);
  return std::max(0.0, median(std::move(differences)));
}

namespace {

void append_string(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;  // names and methods hold no control characters
    out += c;
  }
  out += '"';
}

}  // namespace

std::string breakdown_json(std::span<const BreakdownRow> rows) {
  std::string out = "[";
  for (const BreakdownRow& r : rows) {
    // More than the opening bracket means that a row came before.
    if (out.size() > 1) out += ',';
    out += "{\"side\":";
    append_string(out, r.side);
    out += ",\"component\":";
    append_string(out, r.component);
    char number[32];
    std::snprintf(number, sizeof number, "%.4f", r.ms);
    out += ",\"ms\":";
    out += number;
    out += ",\"method\":";
    append_string(out, r.method);
    out += '}';
  }
  return out + "]";
}

std::string breakdown_error_json(const std::string& message) {
  std::string out = "{\"error\":";
  append_string(out, message);
  return out + "}";
}

}  // namespace orvanta::render
