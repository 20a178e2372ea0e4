/*
 * Works out the folder paths from the environment lookup it is given, falling back to defaults
 * under the home folder, and touches no disk.
 */
#include "shell/src/user_folders.h"

#include "shell/src/path_ops.h"

namespace orvanta {

UserFolders user_folders(std::string_view identifier, const EnvironmentLookup& env) {
  const auto absolute = [&](const char* name) -> std::optional<std::string> {
    auto v = env(name);
    // Unset, empty and relative values are treated alike, so the caller's fallback applies.
    if (v && !v->empty() && v->front() == '/') return path_ops::normalize(*v);
    return std::nullopt;
  };
  const std::string home = absolute("HOME").value_or("/");
  const auto base = [&](const char* name, std::string_view fallback) {
    // Normalizing removes the doubled slash when HOME ends in one, as "/home/ada/" does.
    return absolute(name).value_or(path_ops::normalize(home + "/" + std::string(fallback)));
  };
  const std::string id(identifier);
  UserFolders f;
  f.app_data = base("XDG_DATA_HOME", ".local/share") + "/" + id;
  f.app_local_data = f.app_data;
  f.app_config = base("XDG_CONFIG_HOME", ".config") + "/" + id;
  f.app_cache = base("XDG_CACHE_HOME", ".cache") + "/" + id;
  f.app_log = f.app_data + "/logs";
  f.home = home;
  f.temp = absolute("TMPDIR").value_or("/tmp");
  return f;
}

}  // namespace orvanta
