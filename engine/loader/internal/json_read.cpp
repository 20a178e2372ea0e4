/*
 * Parses JSON text and reads typed values from its objects, turning each mismatch into an error
 * that says where in the document it lies. parse_document() yields the tree, an ObjectReader wraps
 * one object together with its path, and object() steps down to a nested one with the path
 * extended. The getters write their output only on success.
 */
#include "engine/loader/internal/json_read.h"

#include "engine/core/internal/json_text.h"

#include <cmath>

namespace orvanta::loader::detail {
namespace {

const Json& empty_object() {
  // Static, so the reference stays valid after the call.
  static const Json kEmpty = Json::object();
  return kEmpty;
}

}  // namespace

Result<Json> parse_document(std::string_view text, std::string_view what) {
  // Depth is tested on the raw text before any tree is built, so text that is both too deep and
  // malformed is reported as too deep.
  if (const auto deep = engine::detail::json_nesting_past_limit(text))
    return Error{std::string(what) + ": nested deeper than " + std::to_string(engine::detail::kMaxJsonDepth) +
                 " levels (line " + std::to_string(deep->line) + ", column " + std::to_string(deep->column) + ")"};
  Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a failed parse gives a discarded value without a position, so the text is
  // gone over again to find one.
  if (!json.is_discarded()) return json;
  const engine::detail::TextLocation where = engine::detail::json_error_location(text);
  return Error{std::string(what) + ": not JSON (line " + std::to_string(where.line) + ", column " +
               std::to_string(where.column) + ")"};
}

std::string quote(const Json& json) {
  std::string text = json.dump();
  // Keeps quoted values to 40 characters: 37 and the three dots.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

std::string ObjectReader::path(std::string_view key) const {
  // The root gives "config.json: format", a nested reader "native[0].file".
  return where_ + (root_ ? ": " : ".") + std::string(key);
}

Status ObjectReader::get(std::string_view key, bool& out, bool required) const {
  // An absent optional key counts as success and leaves `out` alone, so the caller's initial value
  // acts as the default. The other getters do the same.
  if (!has(key)) return required ? missing(key) : Status{};
  const Json& v = raw(key);
  if (!v.is_boolean()) return error(key, "expected true or false, got " + quote(v));
  out = v.get<bool>();
  return {};
}

Status ObjectReader::get(std::string_view key, std::string& out, bool required) const {
  if (!has(key)) return required ? missing(key) : Status{};
  const Json& v = raw(key);
  if (!v.is_string()) return error(key, "expected a string, got " + quote(v));
  out = v.get<std::string>();
  return {};
}

Status ObjectReader::get(std::string_view key, double& out, bool required) const {
  if (!has(key)) return required ? missing(key) : Status{};
  const Json& v = raw(key);
  // The type is tested first because get<double>() throws on a value that is not a number.
  if (!v.is_number() || !std::isfinite(v.get<double>())) return error(key, "expected a number, got " + quote(v));
  out = v.get<double>();
  return {};
}

Status ObjectReader::get_int(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t& out,
                             bool required) const {
  if (!has(key)) return required ? missing(key) : Status{};
  const Json& v = raw(key);
  // A float without a fraction counts as an integer: 1.0 is read as 1, while 1.5 is refused.
  const bool integral = v.is_number_integer() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>());
  // The range is tested before the cast below, which is undefined for a double that does not fit
  // the integer type.
  if (!integral || v.get<double>() < static_cast<double>(min) || v.get<double>() > static_cast<double>(max))
    return error(key, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                          quote(v));
  out = static_cast<std::int64_t>(v.get<double>());
  return {};
}

Status ObjectReader::get_strings(std::string_view key, std::vector<std::string>& out, bool required) const {
  if (!has(key)) return required ? missing(key) : Status{};
  const Json& v = raw(key);
  if (!v.is_array()) return error(key, "expected a list of strings, got " + quote(v));
  // Filled separately, so a wrong item late in the list leaves `out` unchanged.
  std::vector<std::string> list;
  for (const Json& item : v) {
    if (!item.is_string()) return error(key, "expected a list of strings, got an item " + quote(item));
    list.push_back(item.get<std::string>());
  }
  out = std::move(list);
  return {};
}

Result<ObjectReader> ObjectReader::object(std::string_view key, bool required) const {
  const std::string where = path(key);
  if (!has(key)) {
    if (required) return Error{path(key) + ": missing"};
    // Lets the caller go on reading optional keys as if the object were there and empty.
    return ObjectReader(empty_object(), where);
  }
  const Json& v = raw(key);
  if (!v.is_object()) return Error{where + ": expected an object, got " + quote(v)};
  return ObjectReader(v, where);
}

}  // namespace orvanta::loader::detail
