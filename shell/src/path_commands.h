// Handlers of the "path:" commands: the POSIX path operations (path_ops.h) on the page's strings,
// and the application's per-user folders.
// Does not: touch the file system; "path:resolve" asks the services for the working directory.
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::path_commands {

// Operations: {paths} for join and resolve, {path} for the others, {path, suffix?} for basename.
CommandResult join(const CommandCall& call);
CommandResult normalize(const CommandCall& call);
CommandResult resolve(const CommandCall& call);
CommandResult dirname(const CommandCall& call);
CommandResult basename(const CommandCall& call);
CommandResult extname(const CommandCall& call);
CommandResult is_absolute(const CommandCall& call);
CommandResult separator(const CommandCall& call);  // "/"
CommandResult delimiter(const CommandCall& call);  // ":"

// Folders.
CommandResult app_data_dir(const CommandCall& call);
CommandResult app_local_data_dir(const CommandCall& call);
CommandResult app_config_dir(const CommandCall& call);
CommandResult app_cache_dir(const CommandCall& call);
CommandResult app_log_dir(const CommandCall& call);
CommandResult home_dir(const CommandCall& call);
CommandResult temp_dir(const CommandCall& call);

}  // namespace orvanta::path_commands
