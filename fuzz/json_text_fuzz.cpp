// Fuzz target: the scene format's JSON text plumbing (engine/core/internal/json_text.h).
// Input: JSON text. Properties: parse_json refuses exactly the documents that nest past
// kMaxJsonDepth or that nlohmann-json refuses; a refusal names a place inside the text; a parsed
// document written in the scene layout reads back equal; floats are written shortest and read
// back the same.
#include <cmath>
#include <cstring>

#include "engine/core/internal/json_text.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;
using engine::detail::Json;

namespace {

bool inside(std::string_view text, const engine::detail::TextLocation& where) {
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return where.line >= 1 && where.line <= lines && where.column >= 1;
}

}  // namespace

ORVANTA_FUZZ_TARGET {
  const std::string_view text = fuzz::as_text(data, size);
  const auto deep = engine::detail::json_nesting_past_limit(text);
  const auto parsed = engine::detail::parse_json(text);
  if (deep) {
    fuzz::check(inside(text, *deep), "the nesting limit names a place in the text");
    fuzz::check(!parsed && parsed.message().starts_with("JSON nested deeper than 512 levels at line "),
                "a document nested too deep is refused as such");
    return 0;
  }
  const Json plain = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  fuzz::check(parsed.ok() == !plain.is_discarded(), "parse_json takes what nlohmann-json takes");
  if (!parsed) {
    fuzz::check(parsed.message().starts_with("invalid JSON at line "), "a refusal says where", parsed.message());
    fuzz::check(inside(text, engine::detail::json_error_location(text)), "the refusal names a place in the text");
    return 0;
  }
  (void)engine::detail::describe_json(*parsed);
  const std::string laid_out = engine::detail::format_json(*parsed);
  const auto back = engine::detail::parse_json(laid_out);
  fuzz::check(back.ok(), "the scene layout of a document parses", laid_out);
  fuzz::check(*back == *parsed, "the scene layout of a document reads back equal", laid_out);

  // The first four bytes as a float: written shortest, read back bit for bit.
  if (size >= 4) {
    float value;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value)) {
      const Json written = engine::detail::float_to_json(value);
      const float read = written.get<float>();
      fuzz::check((read == value && std::signbit(read) == std::signbit(value)) || (value == 0 && read == 0),
                  "a float reads back as written", written.dump());
    }
  }
  return 0;
}
