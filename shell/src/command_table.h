// The shell's command table: every built-in command, once, with its module, whether the module's
// default permission set holds it, and the handler that runs it.
//
// Commands are named "<module>:<action>" and grouped in the ten modules that a capability can
// grant (app, event, image, menu, path, resource, scene, tray, webview, window), plus a logging module
// that our default capability does not grant: its "log:write" is only described, and its
// "log:frame-rate" is granted to a run started with --log-fps alone. The permission resolution
// (permissions.h) reads the modules and default sets from this table; the dispatcher (dispatch.h)
// reads the handlers.
// Does not: check grants or callers, or run anything itself.
// Needs command_call.h for the handler type.
#pragma once

#include <span>
#include <string_view>

#include "shell/src/command_call.h"

namespace orvanta {

struct CommandRow {
  std::string_view module;  // "window"
  std::string_view name;    // "window:title"
  bool in_default_set;      // held by "<module>:default"
  CommandHandler handler;   // nullptr: described, but not supported by this shell yet
};

// Every built-in command, grouped by module.
std::span<const CommandRow> command_table();
// The row of the command of that exact name in `table`, or nullptr.
const CommandRow* find_command(std::string_view name, std::span<const CommandRow> table = command_table());

}  // namespace orvanta
