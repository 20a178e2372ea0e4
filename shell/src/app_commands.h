// Handlers of the "app:" commands: the application's information, as the services hold it.
// Does not: read anything at run time beyond ShellServices::app.
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::app_commands {

CommandResult name(const CommandCall& call);
CommandResult version(const CommandCall& call);
CommandResult identifier(const CommandCall& call);
CommandResult shell_version(const CommandCall& call);
CommandResult description(const CommandCall& call);
CommandResult authors(const CommandCall& call);

}  // namespace orvanta::app_commands
