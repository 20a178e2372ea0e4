/*
 * Runs the folder derivation against a map standing in for the environment, so the machine's real
 * variables have no influence. One test supplies absolute folders in mixed spellings, the other
 * leaves out or spoils some to reach the fallbacks.
 */
#include "shell/src/win/user_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvanta::win {
namespace {

UserFolders folders_with(std::map<std::string, std::string> vars) {
  return windows_user_folders("com.quarvell.orvanta", [&](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    // An empty variable is reported as unset.
    if (it == vars.end() || it->second.empty()) return std::nullopt;
    return it->second;
  });
}

TEST(WindowsUserFolders, RoamingAndLocalFoldersOfTheProfile) {
  // The trailing backslash in APPDATA and the forward slashes in LOCALAPPDATA must both be gone
  // from the results, or joining the identifier would give doubled or mixed separators.
  const UserFolders f = folders_with({{"USERPROFILE", "C:\\Users\\ada"},
                                      {"APPDATA", "C:\\Users\\ada\\AppData\\Roaming\\"},
                                      {"LOCALAPPDATA", "C:/Users/ada/AppData/Local"},
                                      {"TEMP", "C:\\Users\\ada\\AppData\\Local\\Temp"}});
  EXPECT_EQ(f.app_data, "C:\\Users\\ada\\AppData\\Roaming\\com.quarvell.orvanta");
  EXPECT_EQ(f.app_config, f.app_data);
  EXPECT_EQ(f.app_local_data, "C:\\Users\\ada\\AppData\\Local\\com.quarvell.orvanta");
  EXPECT_EQ(f.app_cache, f.app_local_data);
  EXPECT_EQ(f.app_log, "C:\\Users\\ada\\AppData\\Local\\com.quarvell.orvanta\\logs");
  EXPECT_EQ(f.home, "C:\\Users\\ada");
  EXPECT_EQ(f.temp, "C:\\Users\\ada\\AppData\\Local\\Temp");
}

// A relative or missing folder would put the application's files wherever the process happens to
// run: the profile's own folders stand in.
TEST(WindowsUserFolders, RelativeOrMissingFoldersFallBackUnderTheProfile) {
  // "roaming" is relative and so ignored, LOCALAPPDATA is unset, and TMP, a share path, is
  // accepted because TEMP is absent.
  const UserFolders f = folders_with({{"USERPROFILE", "D:\\home\\ada"}, {"APPDATA", "roaming"}, {"TMP", "\\\\srv\\tmp"}});
  EXPECT_EQ(f.app_data, "D:\\home\\ada\\AppData\\Roaming\\com.quarvell.orvanta");
  EXPECT_EQ(f.app_local_data, "D:\\home\\ada\\AppData\\Local\\com.quarvell.orvanta");
  EXPECT_EQ(f.temp, "\\\\srv\\tmp");
  EXPECT_EQ(folders_with({}).home, "C:\\Users\\Default");
}

}  // namespace
}  // namespace orvanta::win
