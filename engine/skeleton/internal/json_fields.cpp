/*
 * Turns the members of one JSON object into checked C++ values, or into a ParseError that names
 * the place and key. Getters look the key up through member, test its type, and write the result
 * only then; numeric ones go through to_float or to_int, which hold the range rules. An absent key
 * is success unless the caller marks it required. Fields keeps a reference to its object, so the
 * parsed document must outlive it.
 */
#include "engine/skeleton/internal/json_fields.h"

#include <cmath>
#include <limits>

namespace orvanta::skeleton::detail {
namespace {

// Returns the digit's value, so 'b' and 'B' both give 11, or -1 for a character that is not a hex
// digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The pointer refers into the object itself, so it is good only while that object lives unchanged.
// A key whose value is JSON null still counts as present and yields a non-null pointer.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string quote_name(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string describe(const Json& value) { return engine::detail::describe_json(value); }

bool to_float(const Json& value, float& out) {
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  // Tested as a double, before narrowing: 1e39 is finite here but has no float value, and
  // converting it would be undefined.
  if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

bool to_int(const Json& value, long long min, long long max, long long& out) {
  if (!value.is_number()) return false;
  if (value.is_number_integer()) {
    // Unsigned values past the signed range are refused by the range test below.
    if (value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(max))
      return false;
    const long long v = value.get<long long>();
    if (v < min || v > max) return false;
    out = v;
    return true;
  }
  // A number written with a fraction or exponent passes if its value is whole: 3.0 gives 3, while
  // 3.5 differs from its floor and is refused.
  const double v = value.get<double>();
  if (!std::isfinite(v) || std::floor(v) != v || v < static_cast<double>(min) || v > static_cast<double>(max))
    return false;
  out = static_cast<long long>(v);
  return true;
}

Error Fields::fail(std::string_view what) const { return Error{ErrorCode::ParseError, place_ + ": " + std::string(what)}; }

Error Fields::fail(std::string_view key, std::string_view what) const {
  return Error{ErrorCode::ParseError, place_ + ": " + std::string(key) + ": " + std::string(what)};
}

Status Fields::number(std::string_view key, float& out) const {
  const Json* v = get(key);
  if (v == nullptr) return {};
  if (!to_float(*v, out)) return fail(key, "expected a number, got " + describe(*v));
  return {};
}

Status Fields::integer(std::string_view key, int min, int max, int& out, bool required) const {
  const Json* v = get(key);
  if (v == nullptr) return required ? Status{fail(key, "missing")} : Status{};
  long long value = 0;
  if (!to_int(*v, min, max, value))
    return fail(key, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                         describe(*v));
  // Cannot lose bits, since to_int has already held value between two int bounds.
  out = static_cast<int>(value);
  return {};
}

Status Fields::boolean(std::string_view key, bool& out) const {
  const Json* v = get(key);
  if (v == nullptr) return {};
  if (!v->is_boolean()) return fail(key, "expected true or false, got " + describe(*v));
  out = v->get<bool>();
  return {};
}

std::string one_of(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " or ", the earlier ones with a comma: three names give "a, b
    // or c", and a single name gets no separator.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

Status Fields::string(std::string_view key, std::string& out, bool required) const {
  const Json* v = get(key);
  if (v == nullptr) return required ? Status{fail(key, "missing")} : Status{};
  if (!v->is_string()) return fail(key, "expected a string, got " + describe(*v));
  out = v->get<std::string>();
  return {};
}

Status Fields::string_or_null(std::string_view key, std::string& out, bool& present) const {
  const Json* v = get(key);
  if (v == nullptr) return {};
  // Null has to be handled before the string test, which would reject it.
  if (v->is_null()) {
    out.clear();
    present = false;
    return {};
  }
  if (!v->is_string()) return fail(key, "expected a string or null, got " + describe(*v));
  out = v->get<std::string>();
  present = true;
  return {};
}

Status Fields::color(std::string_view key, Color& out) const {
  const Json* v = get(key);
  if (v == nullptr) return {};
  const Error bad = fail(key, "expected a colour \"RRGGBBAA\" or \"RRGGBB\", got " + describe(*v));
  if (!v->is_string()) return bad;
  const std::string& text = v->get_ref<const std::string&>();
  if (text.size() != 6 && text.size() != 8) return bad;
  // Alpha starts at 1 and keeps that value when the text has only six digits.
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The length is 6 or 8 here, so text[i + 1] always exists. Each pair becomes one channel: "80"
  // is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return bad;
    channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color{channels[0], channels[1], channels[2], channels[3]};
  return {};
}

Status Fields::numbers(std::string_view key, std::vector<float>& out, bool required) const {
  const Json* v = get(key);
  if (v == nullptr) return required ? Status{fail(key, "missing")} : Status{};
  if (!v->is_array()) return fail(key, "expected a list of numbers, got " + describe(*v));
  // From here the old contents are gone: if an item fails, out holds just the items before it, so
  // callers must not use it after an error.
  out.clear();
  out.reserve(v->size());
  for (std::size_t i = 0; i < v->size(); ++i) {
    float x = 0.0f;
    if (!to_float((*v)[i], x))
      return fail(key, "item " + std::to_string(i) + ": expected a number, got " + describe((*v)[i]));
    out.push_back(x);
  }
  return {};
}

}  // namespace orvanta::skeleton::detail
