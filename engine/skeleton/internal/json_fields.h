// Internal: reading the values of one JSON object of a skeleton file with messages that name the
// place ("bone 'hip': rotation: expected a number, got \"x\""). Every getter checks the type first,
// so nothing reaches a throwing accessor of nlohmann-json (the web build has no exceptions).
// Brings in nlohmann-json: include only from the skeleton reader's .cpp files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "engine/core/internal/json_text.h"
#include "engine/skeleton/internal/try.h"
#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton::detail {

using Json = engine::detail::Json;

// The member `key` of an object, or null when absent or when `object` is not an object.
const Json* member(const Json& object, std::string_view key);

// "'name'": how messages quote a name from the file.
std::string quote_name(std::string_view name);

// A JSON value as messages quote it after "got".
std::string describe(const Json& value);

// "a, b or c".
std::string one_of(const std::vector<std::string_view>& names);

// The fields of one object, and the place messages name for it.
class Fields {
 public:
  Fields(const Json& object, std::string place) : json_(object), place_(std::move(place)) {}

  const std::string& place() const { return place_; }
  const Json* get(std::string_view key) const { return member(json_, key); }
  bool has(std::string_view key) const { return get(key) != nullptr; }

  // "<place>: <what>" and "<place>: <key>: <what>".
  Error fail(std::string_view what) const;
  Error fail(std::string_view key, std::string_view what) const;

  // Each getter leaves `out` as it is when the key is absent, unless it is required.
  Status number(std::string_view key, float& out) const;
  Status integer(std::string_view key, int min, int max, int& out, bool required = false) const;
  Status boolean(std::string_view key, bool& out) const;
  Status string(std::string_view key, std::string& out, bool required = false) const;
  // A string, or null (out = empty, present = false); absent leaves both.
  Status string_or_null(std::string_view key, std::string& out, bool& present) const;
  // "RRGGBBAA" or "RRGGBB" (alpha 1).
  Status color(std::string_view key, Color& out) const;
  // A list of numbers within float range.
  Status numbers(std::string_view key, std::vector<float>& out, bool required = false) const;
  // One of the named values ("expected a, b or c, got 'd'" otherwise).
  template <typename T>
  Status choice(std::string_view key, std::initializer_list<std::pair<std::string_view, T>> values, T& out) const {
    std::string name;
    ORVANTA_SKELETON_TRY(string(key, name));
    if (!has(key)) return {};
    std::vector<std::string_view> names;
    for (const auto& [n, value] : values) {
      if (n == name) {
        out = value;
        return {};
      }
      names.push_back(n);
    }
    return fail(key, "expected " + one_of(names) + ", got " + quote_name(name));
  }

 private:
  const Json& json_;
  std::string place_;
};

// A JSON number as a float: finite and within float range; false otherwise.
bool to_float(const Json& value, float& out);
// A JSON number with a whole value in [min, max]; false otherwise.
bool to_int(const Json& value, long long min, long long max, long long& out);

}  // namespace orvanta::skeleton::detail
