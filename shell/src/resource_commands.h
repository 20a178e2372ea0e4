// Handler of the "resource:" commands: closing a resource that the shell handed to the page.
// Does not: create resources (the modules that own them do).
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::resource_commands {

CommandResult close(const CommandCall& call);  // {rid}; "no resource with id <rid>" when unknown

}  // namespace orvanta::resource_commands
