// Internal: reading loader documents (settings, bundle configurations, packs) with errors that
// name where the problem is: "settings: assets.downloadMaxConcurrency: expected an integer from
// 1 to 1000, got 0". Brings in nlohmann-json: include only from the loader's .cpp files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

// Returns the error of a Status-valued expression from the enclosing function.
#define ORVANTA_LOADER_TRY(expr)                                     \
  do {                                                               \
    if (::orvanta::Status try_status_ = (expr); !try_status_)        \
      return ::orvanta::Error{try_status_.error()};                  \
  } while (0)

namespace orvanta::loader::detail {

using Json = nlohmann::ordered_json;

// Parses text; the error reads "<what>: not JSON (line 3, column 14)".
Result<Json> parse_document(std::string_view text, std::string_view what);

// A value as messages quote it: JSON text, shortened when long.
std::string quote(const Json& json);

// A reader over one object, with the path of that object for messages. A document's top object
// (root) names its keys after ": " ("settings: screen"), the objects inside after "."
// ("settings: screen.designResolution").
class ObjectReader {
 public:
  ObjectReader(const Json& object, std::string where, bool root = false)
      : json_(object), where_(std::move(where)), root_(root) {}

  bool has(std::string_view key) const { return json_.is_object() && json_.contains(key); }
  const Json& raw(std::string_view key) const { return json_.at(std::string(key)); }
  // "settings: screen.designResolution" for key "designResolution" of "settings: screen";
  // "settings: screen" for key "screen" of the root "settings".
  std::string path(std::string_view key) const;
  Error error(std::string_view key, std::string_view what) const { return Error{path(key) + ": " + std::string(what)}; }

  // Each getter leaves `out` unchanged when the key is absent (and `required` is false).
  Status get(std::string_view key, bool& out, bool required = false) const;
  Status get(std::string_view key, std::string& out, bool required = false) const;
  Status get(std::string_view key, double& out, bool required = false) const;
  Status get_int(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t& out,
                 bool required = false) const;
  Status get_strings(std::string_view key, std::vector<std::string>& out, bool required = false) const;
  // The object under `key`; absent gives an empty object (or an error when required).
  Result<ObjectReader> object(std::string_view key, bool required = false) const;

 private:
  Status missing(std::string_view key) const { return error(key, "missing"); }
  const Json& json_;
  std::string where_;
  bool root_;
};

}  // namespace orvanta::loader::detail
