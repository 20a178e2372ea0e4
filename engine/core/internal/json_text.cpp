/*
 * Parses JSON text with a readable error position, and turns Json values back into laid-out text,
 * short numbers and quoted fragments. Parsing first refuses text nested too deeply, then runs the
 * parser without exceptions, and only on failure scans the text again with a SAX handler to find
 * the place. Writing goes through one recursive function that puts a value on one line where its
 * shape and width allow, and otherwise breaks it up and recurses.
 */
#include "engine/core/internal/json_text.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace orvanta::engine::detail {

namespace {

// With the library's default strict handler, dump throws on invalid UTF-8; this one writes U+FFFD
// in place of the bad bytes.
constexpr auto kReplaceInvalidUtf8 = Json::error_handler_t::replace;

std::string dump(const Json& json) { return json.dump(-1, ' ', false, kReplaceInvalidUtf8); }

// Records where parsing failed; every other event is accepted.
class ErrorPosition : public nlohmann::json_sax<Json> {
 public:
  std::size_t position = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // Returning false stops the parse at its first error. Text that parses leaves position at 0.
  bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override {
    position = pos;
    return false;
  }
};

// Plain values, reference objects ({"__node__": ...}) and lists of those.
bool is_flat(const Json& json) {
  if (json.is_object()) {
    // One ordinary key is enough to refuse: {"__node__": "a"} is flat, {"x": 1} is not. An empty
    // object passes.
    for (const auto& [key, value] : json.items())
      if (key.rfind("__", 0) != 0 || value.is_structured()) return false;
    return true;
  }
  if (json.is_array()) {
    for (const Json& element : json)
      if (!is_flat(element)) return false;
  }
  return true;
}

// What may go on one line when it fits: flat values, objects of flat values, lists of those.
bool may_inline(const Json& json) {
  // Objects nest less freely than lists here: [{"a": 1}, {"b": 2}] passes because lists recurse,
  // while {"a": {"b": 1}} fails because the inner object is not flat.
  if (is_flat(json)) return true;
  if (json.is_object()) {
    for (const auto& [key, value] : json.items())
      if (!is_flat(value)) return false;
    return true;
  }
  for (const Json& element : json)
    if (!may_inline(element)) return false;
  return true;
}

// Width in characters (UTF-8 continuation bytes do not count).
std::size_t width(const std::string& text) {
  std::size_t n = 0;
  // A continuation byte has 10 as its top two bits, so the two bytes of é add 1 in all.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string one_line(const Json& json) {
  if (json.is_object()) {
    if (json.empty()) return "{}";
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : json.items()) {
      if (!first) out += ", ";
      first = false;
      // Wrapping the key as a Json string lets dump quote and escape it.
      out += dump(Json(key)) + ": " + one_line(value);
    }
    return out + "}";
  }
  if (json.is_array()) {
    std::string out = "[";
    bool first = true;
    for (const Json& element : json) {
      if (!first) out += ", ";
      first = false;
      out += one_line(element);
    }
    return out + "]";
  }
  return dump(json);
}

// `column` is where the value starts on its line, `indent` the indentation of that line.
void write(const Json& json, std::size_t indent, std::size_t column, std::string& out) {
  constexpr std::size_t kColumns = 100;
  if (!json.is_structured()) {
    out += dump(json);
    return;
  }
  if (json.empty()) {
    out += json.is_object() ? "{}" : "[]";
    return;
  }
  if (may_inline(json)) {
    std::string line = one_line(json);
    // A value starting at column 10 may be at most 89 characters wide: 10 + 89 + 1 = 100.
    if (column + width(line) + 1 <= kColumns) {  // + 1: the comma that may follow
      out += line;
      return;
    }
  }
  const std::string inner(indent + 2, ' ');
  out += json.is_object() ? "{\n" : "[\n";
  bool first = true;
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      if (!first) out += ",\n";
      first = false;
      // The quoted key counts toward the value's column: at indent 0, "name" gives 2 + 8 = 10.
      const std::string quoted = dump(Json(key)) + ": ";
      out += inner + quoted;
      write(value, indent + 2, inner.size() + width(quoted), out);
    }
  } else {
    for (const Json& element : json) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      write(element, indent + 2, inner.size(), out);
    }
  }
  out += "\n" + std::string(indent, ' ') + (json.is_object() ? "}" : "]");
}

}  // namespace

namespace {

TextLocation location_of(std::string_view text, std::size_t at) {
  TextLocation where;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++where.line;
      where.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++where.column;  // count characters, not UTF-8 continuation bytes
    }
  }
  return where;
}

}  // namespace

TextLocation json_error_location(std::string_view text) {
  ErrorPosition sax;
  Json::sax_parse(text.begin(), text.end(), &sax);
  // The parser reports the position just past the offending character.
  return location_of(text, sax.position == 0 ? 0 : sax.position - 1);
}

std::optional<TextLocation> json_nesting_past_limit(std::string_view text) {
  if (const auto at = json_nesting_past(text, kMaxJsonDepth)) return location_of(text, *at);
  return std::nullopt;
}

Result<Json> parse_json(std::string_view text) {
  if (const auto deep = json_nesting_past_limit(text))
    return Error{"JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at line " +
                 std::to_string(deep->line) + ", column " + std::to_string(deep->column)};
  // A failed parse comes back as a discarded value, which differs from the valid document null.
  Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_discarded()) return json;
  const TextLocation where = json_error_location(text);
  return Error{"invalid JSON at line " + std::to_string(where.line) + ", column " + std::to_string(where.column)};
}

std::string format_json(const Json& json) {
  std::string out;
  write(json, 0, 0, out);
  out += '\n';
  return out;
}

Json float_to_json(float value) {
  // Below 2^24 a whole float converts to an integer exactly. Zero also leaves here, so the log10
  // below never sees it.
  if (value == std::trunc(value) && std::fabs(value) < 16777216.0f) return Json(static_cast<std::int64_t>(value));
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double exact = value;
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(exact))));
  // Try 1 to 9 significant digits (9 always identify a float) and keep the first that reads back.
  for (int digits = 1; digits <= 9; ++digits) {
    // For 25.213f the magnitude is 1. One digit gives places = -1 and 30, two give 25, and five
    // give places = 3 and 25213 / 1000 = 25.213, which reads back.
    const int places = digits - 1 - magnitude;
    double rounded;
    // 1e22 is the largest power of ten a double holds exactly, so the table ends there. 3e-30f
    // would need 30 places at once, so the loop stops and the exact double is returned.
    if (places >= 0 && places <= 22) {
      rounded = std::round(exact * kPow10[places]) / kPow10[places];
    } else if (places < 0 && -places <= 22) {
      rounded = std::round(exact / kPow10[-places]) * kPow10[-places];
    } else {
      break;
    }
    if (static_cast<float>(rounded) == value) return Json(rounded);
  }
  return Json(exact);
}

std::string describe_json(const Json& json) {
  constexpr std::size_t kLongest = 60;
  std::string text = one_line(json);
  if (text.size() <= kLongest) return text;
  if (json.is_object()) return "an object";
  if (json.is_array()) return "a list of " + std::to_string(json.size()) + " values";
  // Only a long string gets this far. Cutting at 56 bytes leaves room for the three dots and the
  // closing quote within 60.
  std::size_t cut = kLongest - 4;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return text.substr(0, cut) + "...\"";
}

}  // namespace orvanta::engine::detail
