// The gate in front of the shell's commands, and the dispatch of a call that passes it.
//
// The page calls a built-in command by name with JSON arguments ("window:title", {}). dispatch()
// runs the command's handler (command_table.h) only when
//   1. the call comes from the window's main frame,
//   2. the caller's origin is exactly the application origin, and
//   3. the permission grant allows the command for the window's label.
// The calling window (and with it the label) and the origin come from the native side (the
// backend's own window and web view), never from the message. A refused call has no effect and
// answers a stable error text.
// Does not: parse page messages (page_wire.h), or know how answers travel to the page. A handler
// may close or destroy the calling window: nothing here touches the window after the handler.
// Needs nlohmann-json in the files that call dispatch (this header only forward-declares it).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/src/command_table.h"
#include "shell/src/permissions.h"
#include "shell/src/shell_services.h"
#include "shell/src/window_registry.h"

namespace orvanta {

inline constexpr std::string_view kNotMainFrame = "command refused: not called from the main frame";
inline constexpr std::string_view kNotAppOrigin = "command refused: the caller is not at the application origin";
inline constexpr std::string_view kNotSupported = "not supported by this shell yet";
// "unknown command: <name>", "command refused: <name> is not allowed for window \"<label>\"",
// "invalid arguments for <name>: <what>", "internal error in <name>".

struct Caller {
  OpenWindow& window;  // the window whose web view sent the call; its label is the caller's
  bool is_main_frame = false;
  std::string origin;  // of the web view's current page, "orvanta://localhost"
};

// Runs `command` of `commands` (the shell's own table unless a test gives one) for `caller` if the
// gate lets it through (see the contract above).
Result<nlohmann::json> dispatch(const PermissionGrant& grant, ShellServices& services, const Caller& caller,
                                std::string_view command, const nlohmann::json& args,
                                std::span<const CommandRow> commands = command_table());

}  // namespace orvanta
