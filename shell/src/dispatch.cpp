#include "dispatch.h"

#include <nlohmann/json.hpp>

#include "command_call.h"
#include "command_table.h"
#include "request.h"

namespace orvanta {

using json = nlohmann::json;

Result<json> dispatch(const PermissionGrant& grant, ShellServices& services, const Caller& caller,
                      std::string_view command, const json& args) {
  if (!caller.is_main_frame) return Error{std::string(kNotMainFrame)};
  if (caller.origin != kAppOrigin) return Error{std::string(kNotAppOrigin)};
  const CommandRow* row = find_command(command);
  if (!row) return Error{ErrorCode::UnknownName, "unknown command: " + std::string(command)};
  const std::string& label = caller.window.label;
  if (!grant.allows(label, command)) {
    return Error{"command refused: " + std::string(command) + " is not allowed for window \"" +
                 label + "\""};
  }
  static const json kNoArgs = json::object();
  const json& object_args = args.is_null() ? kNoArgs : args;
  if (!object_args.is_object()) {
    return Error{ErrorCode::InvalidArgument,
                 "invalid arguments for " + std::string(command) + ": arguments must be an object"};
  }
  if (!row->handler) return Error{ErrorCode::Unsupported, std::string(kNotSupported)};
  return row->handler(CommandCall{services, caller.window, row->name, object_args});
}

}  // namespace orvanta
