// The application's per-user folders on Windows, derived from its identifier and the folders the
// system names in the environment.
//
// Data and config are %APPDATA%\<identifier> (the roaming profile), local data and cache
// %LOCALAPPDATA%\<identifier>, logs %LOCALAPPDATA%\<identifier>\logs, home %USERPROFILE%, the
// temporary folder %TEMP% (else %TMP%). A folder that is not absolute ("C:\..." or "\\server\...")
// is ignored and the one under the profile is taken; without a profile, C:\Users\Default.
// Does not: create the folders, or read the environment itself (the backend passes a lookup).
// Needs nothing beyond the standard library.
#pragma once

#include <string_view>

#include "shell/src/user_folders.h"

namespace orvanta::win {

// The folders of the application `identifier` under the environment `env`.
UserFolders windows_user_folders(std::string_view identifier, const EnvironmentLookup& env);

}  // namespace orvanta::win
