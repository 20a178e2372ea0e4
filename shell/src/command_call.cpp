/*
 * Reads typed values out of one command's JSON arguments and turns a missing, mistyped or
 * out-of-range one into an InvalidArgument error that names the command and the argument. A reader
 * finds its value through field(), tests the JSON type before it converts, and words a refusal
 * through invalid(), so get<>() runs on a matching type. position_arg() and length_arg() stand on
 * number_arg() and add their ranges. No reader keeps state or changes the arguments, so a handler
 * may call them in whatever order it wants its errors reported.
 */
#include "shell/src/command_call.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace orvanta {

using json = nlohmann::json;

namespace {

// The limit as the error texts write it: "1000000".
const std::string kMaxPixelsText = std::to_string(static_cast<long>(kMaxLogicalPixels));

// Whether `v` is a number that a double holds finitely (every check below compares doubles, and
// NaN fails every comparison, so it is refused here first).
bool is_finite_number(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

Error CommandCall::invalid(std::string_view what) const {
  return Error{ErrorCode::InvalidArgument, "invalid arguments for " + std::string(command) + ": " + std::string(what)};
}

// The pointer leads into `args` and is good only as long as that document. An argument written as
// null gives a pointer to a JSON null, not nullptr, so a reader that treats both alike has to test
// for both.
const json* CommandCall::field(const char* name) const {
  const auto it = args.find(name);
  return it == args.end() ? nullptr : &*it;
}

Result<std::string> CommandCall::string_arg(const char* name) const {
  const json* v = field(name);
  if (!v || !v->is_string()) return invalid("\"" + std::string(name) + "\" must be a string");
  return v->get<std::string>();
}

Result<double> CommandCall::number_arg(const char* name) const {
  const json* v = field(name);
  if (!v || !is_finite_number(*v)) return invalid("\"" + std::string(name) + "\" must be a number");
  return v->get<double>();
}

Result<bool> CommandCall::bool_arg(const char* name) const {
  const json* v = field(name);
  if (!v || !v->is_boolean()) return invalid("\"" + std::string(name) + "\" must be true or false");
  return v->get<bool>();
}

Result<std::vector<std::string>> CommandCall::strings_arg(const char* name) const {
  const json* v = field(name);
  if (!v || !v->is_array() || !std::all_of(v->begin(), v->end(), [](const json& s) { return s.is_string(); })) {
    return invalid("\"" + std::string(name) + "\" must be an array of strings");
  }
  return v->get<std::vector<std::string>>();
}

Result<std::vector<std::uint8_t>> CommandCall::bytes_arg(const char* name, std::size_t max_bytes) const {
  const json* v = field(name);
  // Anything that is not a whole number from 0 counts as 256 and fails the comparison, so -1, 1.5
  // and "7" are refused just as 300 is.
  const auto is_byte = [](const json& b) { return whole_number(b).value_or(256) <= 255; };
  if (!v || !v->is_array() || !std::all_of(v->begin(), v->end(), is_byte)) {
    return invalid("\"" + std::string(name) + "\" must be an array of byte values (0 to 255)");
  }
  // Tested after the contents, so an array that is too long and also holds a bad value gets the
  // byte value error.
  if (v->size() > max_bytes) {
    return invalid("\"" + std::string(name) + "\" must hold at most " + std::to_string(max_bytes) + " bytes");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(v->size());
  // Dereferencing without a test relies on is_byte having accepted every element above; it also
  // means the cast to 8 bits loses nothing.
  for (const json& b : *v) bytes.push_back(static_cast<std::uint8_t>(*whole_number(b)));
  return bytes;
}

// Gives the full 64-bit value. A caller that narrows it to 32 bits must check the range first, or
// 4294967296 would turn into 0.
Result<std::uint64_t> CommandCall::resource_id_arg(const char* name) const {
  const json* v = field(name);
  const auto id = v ? whole_number(*v) : std::nullopt;
  if (!id) return invalid("\"" + std::string(name) + "\" must be a resource id");
  return *id;
}

Result<double> CommandCall::position_arg(const char* name) const {
  auto v = number_arg(name);
  // A failed number_arg() skips the range test and is returned below with its own message. Both
  // limits themselves are accepted.
  if (v && std::abs(*v) > kMaxLogicalPixels) {
    return invalid("\"" + std::string(name) + "\" must be a number from -" + kMaxPixelsText + " to " + kMaxPixelsText);
  }
  return v;
}

Result<double> CommandCall::length_arg(const char* name) const {
  auto v = number_arg(name);
  if (v && !(*v > 0 && *v <= kMaxLogicalPixels)) {
    return invalid("\"" + std::string(name) + "\" must be a number above 0 and at most " + kMaxPixelsText);
  }
  return v;
}

Result<std::optional<LogicalSize>> CommandCall::optional_size_arg(const char* name) const {
  const json* v = field(name);
  if (!v || v->is_null()) return std::optional<LogicalSize>{};
  // Checked in double before the cast: a double past the integer's range does not convert.
  const auto pixels = [&](const char* key) -> std::optional<std::int64_t> {
    const auto it = v->find(key);
    if (it == v->end() || !is_finite_number(*it)) return std::nullopt;
    const double d = it->get<double>();
    // The range is tested before the fraction is cut off: 800.9 becomes 800, but -0.5 is refused
    // although cutting it would give 0.
    if (d < 0 || d > kMaxLogicalPixels) return std::nullopt;
    return static_cast<std::int64_t>(d);
  };
  const auto w = pixels("width"), h = pixels("height");  // find() on a non-object finds nothing
  if (!v->is_object() || !w || !h) {
    return invalid("\"" + std::string(name) + "\" must be null or {width, height} from 0 to " + kMaxPixelsText);
  }
  return std::optional<LogicalSize>{LogicalSize{*w, *h}};
}

std::optional<std::uint64_t> whole_number(const json& v) {
  // Unsigned values must be taken first, because is_number_integer() is true for them as well:
  // 18446744073709551615 read as a signed integer would come out negative and be refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

CommandResult no_answer() { return json(nullptr); }

}  // namespace orvanta
