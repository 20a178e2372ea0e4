// The application's per-user folders, derived from its identifier and the XDG base directories.
//
// Data, config and cache folders are $XDG_DATA_HOME, $XDG_CONFIG_HOME and $XDG_CACHE_HOME (each
// defaulting under $HOME) joined with the identifier (".../com.quarvell.orvanta"); logs sit under
// the data folder, the temporary folder is $TMPDIR or /tmp. A relative base directory is ignored,
// as the XDG rules say.
// Does not: create the folders, or read the environment itself (the backend passes a lookup).
// Needs nothing beyond the standard library.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

struct UserFolders {
  std::string app_data, app_local_data, app_config, app_cache, app_log, home, temp;
};

// Reads an environment variable; nothing when unset or empty.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The folders of the application `identifier` under the environment `env`.
UserFolders user_folders(std::string_view identifier, const EnvironmentLookup& env);

}  // namespace orvanta
