#include "engine/loader/internal/json_read.h"

#include <cmath>

namespace orvanta::loader::detail {
namespace {

const Json& empty_object() {
  static const Json kEmpty = Json::object();
  return kEmpty;
}

}  // namespace

Result<Json> parse_document(std::string_view text, std::string_view what) {
  // nlohmann reports the byte position; count lines and columns from it for the message.
  Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_discarded()) return json;
  // Find the first position the parser refuses by parsing with a callback-free SAX that records it.
  struct Sax : nlohmann::json_sax<Json> {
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
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override {
      position = pos;
      return false;
    }
  } sax;
  Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, /*strict=*/true);
  std::size_t line = 1, column = 1;
  const std::size_t end = sax.position == 0 ? 0 : std::min(sax.position - 1, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return Error{std::string(what) + ": not JSON (line " + std::to_string(line) + ", column " + std::to_string(column) +
               ")"};
}

std::string quote(const Json& json) {
  std::string text = json.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

std::string ObjectReader::path(std::string_view key) const {
  return where_ + (root_ ? ": " : ".") + std::string(key);
}

Status ObjectReader::get(std::string_view key, bool& out, bool required) const {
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
  if (!v.is_number() || !std::isfinite(v.get<double>())) return error(key, "expected a number, got " + quote(v));
  out = v.get<double>();
  return {};
}

Status ObjectReader::get_int(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t& out,
                             bool required) const {
  if (!has(key)) return required ? missing(key) : Status{};
  const Json& v = raw(key);
  const bool integral = v.is_number_integer() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>());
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
    return ObjectReader(empty_object(), where);
  }
  const Json& v = raw(key);
  if (!v.is_object()) return Error{where + ": expected an object, got " + quote(v)};
  return ObjectReader(v, where);
}

}  // namespace orvanta::loader::detail
