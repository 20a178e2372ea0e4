// One call of a command handler: the calling window, the shell's services and the arguments, with
// readers that turn missing, mistyped or out-of-range arguments into stable errors
// ("invalid arguments for <command>: <what>").
//
// Every handler of the command table has the signature CommandHandler and runs only after the gate
// (dispatch.h) has let the call through, with the arguments already known to be a JSON object.
// Does not: check the grant or the caller, or know any command by name (command_table.h does).
// Needs nlohmann-json in the files that read arguments (this header only forward-declares it).
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/src/native_window.h"
#include "shell/src/shell_services.h"
#include "shell/src/window_registry.h"

namespace orvanta {

struct CommandCall {
  ShellServices& services;
  OpenWindow& window;          // the calling window
  std::string_view command;    // the command's name, as the table writes it
  const nlohmann::json& args;  // always an object

  // "invalid arguments for <command>: <what>".
  Error invalid(std::string_view what) const;
  // The argument `name`, or nullptr when the call has none.
  const nlohmann::json* field(const char* name) const;
  Result<std::string> string_arg(const char* name) const;
  // A finite number (JSON has no other, but a caller's document may hold NaN or infinity).
  Result<double> number_arg(const char* name) const;
  Result<bool> bool_arg(const char* name) const;
  Result<std::vector<std::string>> strings_arg(const char* name) const;
  // An array of byte values, 0 to 255 each, at most `max_bytes` long.
  Result<std::vector<std::uint8_t>> bytes_arg(const char* name, std::size_t max_bytes) const;
  // A resource id (resource_table.h): a whole number; one past the table's 32 bits names none.
  Result<std::uint64_t> resource_id_arg(const char* name) const;
  // A position in logical pixels, from -kMaxLogicalPixels to kMaxLogicalPixels.
  Result<double> position_arg(const char* name) const;
  // A window's length in logical pixels, above 0 and at most kMaxLogicalPixels.
  Result<double> length_arg(const char* name) const;
  // A size in whole logical pixels, {width, height} from 0 to kMaxLogicalPixels (fractions cut
  // off); null or absent gives none.
  Result<std::optional<LogicalSize>> optional_size_arg(const char* name) const;
};

using CommandResult = Result<nlohmann::json>;
using CommandHandler = CommandResult (*)(const CommandCall&);

// The value of a JSON number that is a whole number from 0 (parsed text gives such numbers as
// unsigned, built documents as signed), or nothing.
std::optional<std::uint64_t> whole_number(const nlohmann::json& v);

// The answer of a command that has nothing to tell: null.
CommandResult no_answer();

}  // namespace orvanta

// Declares `var` as the result of `expr`, and returns its error from the handler when it failed.
#define ORVANTA_COMMAND_TRY(var, expr) \
  auto var = (expr);                   \
  if (!var) return var.error()
