#include "command_call.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace orvanta {

using json = nlohmann::json;

Error CommandCall::invalid(std::string_view what) const {
  return Error{ErrorCode::InvalidArgument,
               "invalid arguments for " + std::string(command) + ": " + std::string(what)};
}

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
  if (!v || !v->is_number()) return invalid("\"" + std::string(name) + "\" must be a number");
  return v->get<double>();
}

Result<bool> CommandCall::bool_arg(const char* name) const {
  const json* v = field(name);
  if (!v || !v->is_boolean()) return invalid("\"" + std::string(name) + "\" must be true or false");
  return v->get<bool>();
}

Result<std::vector<std::string>> CommandCall::strings_arg(const char* name) const {
  const json* v = field(name);
  if (!v || !v->is_array() ||
      !std::all_of(v->begin(), v->end(), [](const json& s) { return s.is_string(); })) {
    return invalid("\"" + std::string(name) + "\" must be an array of strings");
  }
  return v->get<std::vector<std::string>>();
}

Result<std::optional<LogicalSize>> CommandCall::optional_size_arg(const char* name) const {
  const json* v = field(name);
  if (!v || v->is_null()) return std::optional<LogicalSize>{};
  const auto w = v->find("width"), h = v->find("height");
  if (!v->is_object() || w == v->end() || h == v->end() || !w->is_number() || !h->is_number() ||
      w->get<double>() < 0 || h->get<double>() < 0) {
    return invalid("\"" + std::string(name) + "\" must be null or {width, height} >= 0");
  }
  return std::optional<LogicalSize>{LogicalSize{static_cast<std::int64_t>(w->get<double>()),
                                                static_cast<std::int64_t>(h->get<double>())}};
}

CommandResult no_answer() { return json(nullptr); }

}  // namespace orvanta
