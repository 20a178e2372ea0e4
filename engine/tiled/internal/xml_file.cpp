/*
 * Parses a document with pugixml and turns its attribute strings into checked values, with
 * failures returned as Errors that carry a position. The free parsers accept a string as a whole
 * or return nullopt; the attribute readers add the fallback for an absent attribute, the range and
 * the message. error() finds the line by counting newlines in the original text, so that text has
 * to stay alive as long as the XmlFile. Properties are read by properties_at_depth and property,
 * which call each other for class values and pass the depth along to bound the recursion.
 */
#include "engine/tiled/internal/xml_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvanta::tiled::internal {

namespace {

// Class values nest; a file cannot make the reader recurse deeper than this.
constexpr int kMaxPropertyDepth = 32;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The value 0 to 15 of a hex digit in either case, or -1 for another character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int64_t> parse_int(std::string_view text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars takes a leading '-' but no '+' and no blanks, and reports a value outside 64 bits
  // through ec. Comparing p with the end refuses trailing text such as "12px".
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

std::optional<double> parse_double(std::string_view text) {
  // The syntax is checked here, so strtod only converts: [-+]digits[.digits][(e|E)[-+]digits]
  // or [-+].digits... . (floating from_chars is missing from Emscripten's libc++; strtod reads
  // '.' because no part of the engine changes the C locale.)
  std::size_t i = 0;
  // Moves i past a run of digits and returns its length, so the caller can insist on at least one.
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Digits on both sides of the point are counted together: "5." and ".5" pass, "." does not.
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // An exponent needs digits of its own, so "1e" and "1e+" are refused.
    if (digits() == 0) return std::nullopt;
  }
  // This also keeps out forms strtod would take, such as "inf", "nan" and "0x10".
  if (i != text.size()) return std::nullopt;
  // strtod needs a terminating NUL, which a string_view does not promise.
  const std::string copy(text);
  const double v = std::strtod(copy.c_str(), nullptr);
  // The syntax allows numbers too large for a double: "1e999" converts to infinity and is refused
  // here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<Color> parse_color(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // The bytes stand in the text's order: alpha, red, green, blue. Alpha is preset to 255, and six
  // digits start filling at index 1, so "#FF8000" gives {255, 255, 128, 0}.
  std::uint8_t bytes[4] = {255, 0, 0, 0};
  const std::size_t first = text.size() == 6 ? 1 : 0;
  for (std::size_t k = 0; k * 2 < text.size(); ++k) {
    const int hi = hex_digit(text[k * 2]), lo = hex_digit(text[k * 2 + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[first + k] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  // Alpha comes first in the text but is passed last.
  return Color{bytes[1], bytes[2], bytes[3], bytes[0]};
}

XmlFile::XmlFile(std::string name, std::string_view text)
    : name_(std::move(name)), text_(text), doc_(std::make_unique<pugi::xml_document>()) {}

Result<XmlFile> XmlFile::parse(std::string_view text, std::string name) {
  XmlFile file(std::move(name), text);
  // load_buffer parses a copy of its own, so `text` stays unchanged for the line counts in
  // error().
  const pugi::xml_parse_result parsed = file.doc_->load_buffer(text.data(), text.size());
  if (!parsed) {
    // The offset is held between 0 and the text's size, so the iterator below stays inside the
    // text. The line is one more than the newlines before it.
    const std::size_t offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
    const auto line = 1 + std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n');
    return Error{ErrorCode::ParseError,
                 file.name_ + ":" + std::to_string(line) + ": not well-formed XML (" + parsed.description() + ")"};
  }
  return file;
}

Error XmlFile::error(ErrorCode code, pugi::xml_node at, std::string_view place, std::string_view what,
                     std::size_t offset_in_text) const {
  std::string message = name_;
  // A null node and a node pugixml has no offset for both end up as -1, and the message then
  // carries no line number.
  const std::ptrdiff_t offset = at ? at.offset_debug() : -1;
  if (offset >= 0) {
    const std::size_t end = std::min(text_.size(), static_cast<std::size_t>(offset) + offset_in_text);
    message += ":" + std::to_string(1 + std::count(text_.begin(), text_.begin() + end, '\n'));
  }
  message += ": ";
  if (!place.empty()) message += std::string(place) + ": ";
  message += what;
  return Error{code, std::move(message)};
}

Result<int> XmlFile::int_attr(pugi::xml_node n, const char* attr, std::string_view place, int fallback,
                              int minimum) const {
  const pugi::xml_attribute a = n.attribute(attr);
  if (!a) return fallback;
  const auto v = parse_int(a.value());
  // The range is checked on the 64-bit value, before the cast to int could change it.
  if (!v || *v < minimum || *v > std::numeric_limits<int>::max()) {
    // The wording knows the minimums 0 and 1; another one, such as INT_MIN, gets the general
    // phrase.
    const std::string range = minimum == 0   ? "a whole number of 0 or more"
                              : minimum == 1 ? "a whole number of 1 or more"
                                             : "a whole number";
    return error(ErrorCode::ParseError, n, place, std::string(attr) + " " + quoted(a.value()) + " is not " + range);
  }
  return static_cast<int>(*v);
}

Result<int> XmlFile::required_int(pugi::xml_node n, const char* attr, std::string_view place, int minimum) const {
  if (!n.attribute(attr)) {
    return error(ErrorCode::ParseError, n, place, "<" + std::string(n.name()) + "> needs the attribute " + attr);
  }
  // The fallback of 0 cannot be returned, as the attribute is known to be there.
  return int_attr(n, attr, place, 0, minimum);
}

Result<std::uint32_t> XmlFile::uint_attr(pugi::xml_node n, const char* attr, std::string_view place,
                                         std::uint32_t fallback) const {
  const pugi::xml_attribute a = n.attribute(attr);
  if (!a) return fallback;
  const auto v = parse_int(a.value());
  // Parsing as signed 64-bit lets "-1" and "4294967296" be refused instead of wrapping round to a
  // valid value.
  if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) {
    return error(ErrorCode::ParseError, n, place,
                 std::string(attr) + " " + quoted(a.value()) + " is not a whole number from 0 to 4294967295");
  }
  return static_cast<std::uint32_t>(*v);
}

Result<double> XmlFile::double_attr(pugi::xml_node n, const char* attr, std::string_view place, double fallback) const {
  const pugi::xml_attribute a = n.attribute(attr);
  if (!a) return fallback;
  const auto v = parse_double(a.value());
  if (!v) return error(ErrorCode::ParseError, n, place, std::string(attr) + " " + quoted(a.value()) + " is not a number");
  return *v;
}

Result<bool> XmlFile::bool_attr(pugi::xml_node n, const char* attr, std::string_view place, bool fallback) const {
  const pugi::xml_attribute a = n.attribute(attr);
  if (!a) return fallback;
  // Attributes write booleans as 1 and 0; bool properties use the words true and false, so
  // property() does not share this reader.
  const std::string_view v = a.value();
  if (v == "1") return true;
  if (v == "0") return false;
  return error(ErrorCode::ParseError, n, place, std::string(attr) + " " + quoted(v) + " is not 0 or 1");
}

Result<std::optional<Color>> XmlFile::color_attr(pugi::xml_node n, const char* attr, std::string_view place) const {
  const pugi::xml_attribute a = n.attribute(attr);
  // An absent colour is a success holding an empty optional, which callers can tell from a
  // malformed one.
  if (!a) return std::optional<Color>{};
  const auto c = parse_color(a.value());
  if (!c) {
    return error(ErrorCode::ParseError, n, place,
                 std::string(attr) + " " + quoted(a.value()) + " is not a colour (#AARRGGBB or #RRGGBB)");
  }
  return std::optional<Color>{*c};
}

Result<Properties> XmlFile::properties(pugi::xml_node n, std::string_view place) const {
  return properties_at_depth(n, place, 0);
}

Result<Properties> XmlFile::properties_at_depth(pugi::xml_node n, std::string_view place, int depth) const {
  Properties out;
  // Without a <properties> child the loop runs over an empty range. Properties keep their file
  // order, and repeated names are not merged.
  for (pugi::xml_node p : n.child("properties").children("property")) {
    auto property = this->property(p, place, depth);
    if (!property) return property.error();
    out.push_back(std::move(*property));
  }
  return out;
}

Result<Property> XmlFile::property(pugi::xml_node p, std::string_view place, int depth) const {
  const pugi::xml_attribute name = p.attribute("name");
  if (!name) return error(ErrorCode::ParseError, p, place, "a property needs a name");
  // The place grows with each level, so a nested member is reported as "layer 'floor' property 'a'
  // property 'b'".
  const std::string where = std::string(place).append(place.empty() ? "" : " ").append("property ") + quoted(name.value());
  const std::string_view type = p.attribute("type") ? p.attribute("type").value() : "string";
  // Multi-line strings are written as the element's text instead of the value attribute.
  const std::string_view text = p.attribute("value") ? p.attribute("value").value() : p.text().get();
  const auto bad = [&](std::string_view expected) {
    return error(ErrorCode::ParseError, p, where, std::string(type) + " value " + quoted(text) + " is not " + std::string(expected));
  };

  Property out;
  out.name = name.value();
  if (type == "string") {
    out.value = std::string(text);
  } else if (type == "int") {
    // An empty value counts as 0 here, as it does for float and object; for bool it counts as
    // false.
    const auto v = parse_int(text.empty() ? "0" : text);
    if (!v) return bad("a whole number");
    out.value = *v;
  } else if (type == "float") {
    const auto v = parse_double(text.empty() ? "0" : text);
    if (!v) return bad("a number");
    out.value = *v;
  } else if (type == "bool") {
    if (text != "true" && text != "false" && !text.empty()) return bad("true or false");
    out.value = text == "true";
  } else if (type == "color") {
    // An unset colour is written as an empty value: transparent black.
    const auto v = text.empty() ? std::optional<Color>(Color{}) : parse_color(text);
    if (!v) return bad("a colour (#AARRGGBB)");
    out.value = *v;
  } else if (type == "file") {
    out.value = FileRef{std::string(text)};
  } else if (type == "object") {
    const auto v = parse_int(text.empty() ? "0" : text);
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) return bad("an object id");
    out.value = ObjectRef{static_cast<std::uint32_t>(*v)};
  } else if (type == "class") {
    // Top-level properties have depth 0, so class values are accepted at depths 0 to 31 and
    // refused at 32, before the recursion goes on.
    if (depth >= kMaxPropertyDepth) {
      return error(ErrorCode::Unsupported, p, where, "class values nest deeper than 32 levels");
    }
    ClassValue value;
    value.type = p.attribute("propertytype").value();
    // A class value's members sit in a <properties> child of the property itself, so the same
    // reader serves them one level deeper.
    auto members = properties_at_depth(p, where, depth + 1);
    if (!members) return members.error();
    value.members = std::move(*members);
    out.value = std::move(value);
  } else if (type == "list") {
    return error(ErrorCode::Unsupported, p, where, "list properties are not supported");
  } else {
    return error(ErrorCode::ParseError, p, where, "unknown property type " + quoted(type));
  }
  return out;
}

}  // namespace orvanta::tiled::internal
