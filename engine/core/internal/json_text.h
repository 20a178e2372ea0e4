// Internal: the JSON plumbing of the scene format (parsing with a position on failure, the
// layout of the written text, floats written short, values quoted in error messages). Only the
// scene reader and writer include this; it brings in nlohmann-json, so keep it out of headers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_nesting.h"
#include "common/result.h"

namespace orvanta::engine::detail {

// Objects keep their key order: the scene format writes fields in declaration order.
using Json = nlohmann::ordered_json;

// The deepest nesting any reader takes (common/json_nesting.h). Everything that walks a document
// recurses over it (the scene reader over nodes, the writer's layout, the quoting of values), so
// a bound here bounds the stack in both builds.
using orvanta::kMaxJsonDepth;

// Parses JSON text; the error reads "invalid JSON at line 3, column 14", or for a document
// nested past kMaxJsonDepth "JSON nested deeper than 512 levels at line 3, column 14".
Result<Json> parse_json(std::string_view text);

// Where a JSON parser first refuses `text`: line and column from 1, columns counting characters.
struct TextLocation {
  std::size_t line = 1;
  std::size_t column = 1;
};
TextLocation json_error_location(std::string_view text);

// Where `text` first opens a list or object past kMaxJsonDepth (the bracket's place), or nothing.
// Reads the text as JSON's lexical rules do (brackets inside strings do not count), whether or
// not the rest of it is valid.
std::optional<TextLocation> json_nesting_past_limit(std::string_view text);

// The scene format's layout: two-space indentation, one key per line; a list or object whose
// values are plain (numbers, strings, reference objects such as {"__node__": ...}, lists of
// those) goes on one line while the line stays within 100 columns.
std::string format_json(const Json& json);

// A float as the shortest decimal that reads back as the same float (25.213f → 25.213);
// whole values as integers (600.0f → 600). The value must be finite.
Json float_to_json(float value);

// A value as error messages quote it after "got": its JSON text ("x" with quotes, 5, [1, 2]),
// shortened when long.
std::string describe_json(const Json& json);

}  // namespace orvanta::engine::detail
