/*
 * Turns path commands into calls of path_ops or reads of the services' folders, and wraps the
 * outcome as a JSON value. Handlers with arguments read them first, through ORVANTA_COMMAND_TRY,
 * so a wrongly typed argument ends the call with an error before any path work is done.
 */
#include "shell/src/path_commands.h"

#include <nlohmann/json.hpp>

#include "shell/src/path_ops.h"

namespace orvanta::path_commands {
namespace {

using json = nlohmann::json;

// Serves the operations that take one path and return text. is_absolute returns a bool and
// basename takes a second argument, so neither fits the `op` signature and both have handlers of
// their own.
CommandResult on_path(const CommandCall& c, std::string (*op)(std::string_view)) {
  ORVANTA_COMMAND_TRY(path, c.string_arg("path"));
  return json(op(*path));
}

}  // namespace

CommandResult join(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(parts, c.strings_arg("paths"));
  return json(path_ops::join(*parts));
}

CommandResult resolve(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(parts, c.strings_arg("paths"));
  // The working directory is asked for on every call, even when an absolute part means that it
  // goes unused.
  return json(path_ops::resolve(*parts, c.services.working_directory()));
}

CommandResult normalize(const CommandCall& c) { return on_path(c, path_ops::normalize); }
CommandResult dirname(const CommandCall& c) { return on_path(c, path_ops::dirname); }
CommandResult extname(const CommandCall& c) { return on_path(c, path_ops::extname); }

CommandResult basename(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(path, c.string_arg("path"));
  std::string suffix;
  // The field is tested first because the suffix is optional: without it `suffix` stays empty,
  // which path_ops::basename takes as nothing to strip.
  if (c.field("suffix")) {
    ORVANTA_COMMAND_TRY(s, c.string_arg("suffix"));
    suffix = *s;
  }
  return json(path_ops::basename(*path, suffix));
}

CommandResult is_absolute(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(path, c.string_arg("path"));
  return json(path_ops::is_absolute(*path));
}

CommandResult separator(const CommandCall&) { return json(path_ops::kSeparator); }
CommandResult delimiter(const CommandCall&) { return json(path_ops::kDelimiter); }

CommandResult app_data_dir(const CommandCall& c) { return json(c.services.folders.app_data); }
CommandResult app_local_data_dir(const CommandCall& c) { return json(c.services.folders.app_local_data); }
CommandResult app_config_dir(const CommandCall& c) { return json(c.services.folders.app_config); }
CommandResult app_cache_dir(const CommandCall& c) { return json(c.services.folders.app_cache); }
CommandResult app_log_dir(const CommandCall& c) { return json(c.services.folders.app_log); }
CommandResult home_dir(const CommandCall& c) { return json(c.services.folders.home); }
CommandResult temp_dir(const CommandCall& c) { return json(c.services.folders.temp); }

}  // namespace orvanta::path_commands
