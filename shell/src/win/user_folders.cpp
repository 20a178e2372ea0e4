/*
 * Derives the folder set purely from strings, through the lookup it is given. Each variable must
 * be absolute and is tidied before use; otherwise a default built from folders settled earlier
 * replaces it, so home comes first, then roaming and local.
 */
#include "shell/src/win/user_folders.h"

#include <optional>
#include <string>

namespace orvanta::win {
namespace {

bool is_absolute(std::string_view p) {
  // The third character matters: "C:" and "C:x" are relative to the drive's current folder and are
  // refused.
  const bool drive = p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
                     (p[2] == '\\' || p[2] == '/');
  return drive || p.starts_with("\\\\");
}

// One separator, backslashes throughout, no trailing separator (except after a drive).
std::string tidy(std::string p) {
  // Slashes are converted first so that the trimming below, which looks only for backslashes, also
  // catches "C:/Users/".
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  return p;
}

}  // namespace

UserFolders windows_user_folders(std::string_view identifier, const EnvironmentLookup& env) {
  const auto absolute = [&](const char* name) -> std::optional<std::string> {
    auto v = env(name);
    if (v && is_absolute(*v)) return tidy(*v);
    return std::nullopt;
  };
  const std::string home = absolute("USERPROFILE").value_or("C:\\Users\\Default");
  const std::string roaming = absolute("APPDATA").value_or(home + "\\AppData\\Roaming");
  const std::string local = absolute("LOCALAPPDATA").value_or(home + "\\AppData\\Local");
  const std::string id(identifier);
  UserFolders f;
  f.app_data = roaming + "\\" + id;
  f.app_config = f.app_data;
  f.app_local_data = local + "\\" + id;
  f.app_cache = f.app_local_data;
  f.app_log = f.app_local_data + "\\logs";
  f.home = home;
  // TMP counts only when TEMP is missing or relative.
  f.temp = absolute("TEMP").value_or(absolute("TMP").value_or(local + "\\Temp"));
  return f;
}

}  // namespace orvanta::win
