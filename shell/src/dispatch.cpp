#include "shell/src/dispatch.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "shell/src/command_call.h"
#include "shell/src/command_table.h"
#include "shell/src/request.h"

namespace orvanta {

using json = nlohmann::json;

Result<json> dispatch(const PermissionGrant& grant, ShellServices& services, const Caller& caller,
                      std::string_view command, const json& args, std::span<const CommandRow> commands) {
  if (!caller.is_main_frame) return Error{std::string(kNotMainFrame)};
  if (caller.origin != kAppOrigin) return Error{std::string(kNotAppOrigin)};
  const CommandRow* row = find_command(command, commands);
  if (!row) return Error{ErrorCode::UnknownName, "unknown command: " + std::string(command)};
  const std::string& label = caller.window.label;
  if (!grant.allows(label, command)) {
    return Error{"command refused: " + std::string(command) + " is not allowed for window \"" + label + "\""};
  }
  static const json kNoArgs = json::object();
  const json& object_args = args.is_null() ? kNoArgs : args;
  if (!object_args.is_object()) {
    return Error{ErrorCode::InvalidArgument,
                 "invalid arguments for " + std::string(command) + ": arguments must be an object"};
  }
  if (!row->handler) return Error{ErrorCode::Unsupported, std::string(kNotSupported)};
  // A handler reports its errors as values; an exception is a fault of the shell's own (out of
  // memory, a JSON access it did not check), and it must not unwind into the web view's callback.
  // The handler may have destroyed the calling window: only the services are touched here.
  const auto internal_error = [&](std::string_view what) {
    services.failures.report(row->name, what);
    return Error{ErrorCode::Failed, "internal error in " + std::string(row->name)};
  };
  try {
    return row->handler(CommandCall{services, caller.window, row->name, object_args});
  } catch (const std::exception& e) {
    return internal_error(e.what());
  } catch (...) {
    return internal_error("unknown exception");
  }
}

}  // namespace orvanta
