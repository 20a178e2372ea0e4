/*
 * Each handler ignores any arguments of the call and wraps one field of the services' application
 * information in a JSON value, which converts to a successful CommandResult; none of them has an
 * error path of its own.
 */
#include "shell/src/app_commands.h"

#include <nlohmann/json.hpp>

namespace orvanta::app_commands {

CommandResult name(const CommandCall& c) { return nlohmann::json(c.services.app.name); }
CommandResult version(const CommandCall& c) { return nlohmann::json(c.services.app.version); }
CommandResult identifier(const CommandCall& c) { return nlohmann::json(c.services.app.identifier); }
CommandResult shell_version(const CommandCall& c) { return nlohmann::json(c.services.app.shell_version); }
CommandResult description(const CommandCall& c) { return nlohmann::json(c.services.app.description); }
CommandResult authors(const CommandCall& c) { return nlohmann::json(c.services.app.authors); }

}  // namespace orvanta::app_commands
