// The permission grant: which shell commands the page of which window may run.
//
// The shell's built-in commands are grouped in ten modules, each with a default permission set
// (command_table.h). A capability (shell/config/capabilities/, embedded at build time) names window
// labels and the permission sets granted to them; resolving it gives, per window label, the
// allowed commands. A command runs only when it is granted for the calling window's label (taken
// from the native window) and the call comes from the main frame at the application origin.
// Does not: run commands or check callers (dispatch.h does); deny commands explicitly, or scope
// them.
// Pure: needs no window system; nlohmann-json only in permissions.cpp.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta {

struct CommandGrant {
  std::string window_pattern;  // matched against the calling window's label ("main")
  std::string command;         // "window:title"
};

struct PermissionGrant {
  std::vector<std::string> permission_sets;  // as the capability lists them, in order
  std::vector<CommandGrant> allowed;         // resolved: every command, with its window pattern

  // Whether `command` is granted for a window labelled `window_label`.
  bool allows(std::string_view window_label, std::string_view command) const;
};

// Resolves a capability document (JSON text) against the shell's permission catalogue.
Result<PermissionGrant> resolve_capability(std::string_view capability_json);

// The capability compiled into this executable.
std::string_view embedded_capability();
// The capability that a run started with --log-fps adds (start_options.h).
std::string_view embedded_frame_rate_log_capability();
// The capability that a run started with --scene FILE adds (start_options.h).
std::string_view embedded_start_scene_capability();

}  // namespace orvanta
