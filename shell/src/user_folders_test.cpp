/*
 * Checks the derived folders against made-up environments held in a map, once with only HOME set
 * and once with the other variables set too, so the results do not depend on the machine.
 */
#include "shell/src/user_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvanta {
namespace {

TEST(UserFolders, FollowTheXdgBaseDirectoriesAndTheIdentifier) {
  const auto folders_with = [](std::map<std::string, std::string> env) {
    // The map is captured by value, so the lookup owns its variables.
    return user_folders("com.quarvell.orvanta", [env](const char* name) -> std::optional<std::string> {
      const auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional(it->second);
    });
  };
  // The trailing slash is deliberate: it must not double in the joined paths, though the home
  // folder itself keeps it.
  const UserFolders defaults = folders_with({{"HOME", "/home/ada/"}});
  EXPECT_EQ(defaults.app_data, "/home/ada/.local/share/com.quarvell.orvanta");
  EXPECT_EQ(defaults.app_config, "/home/ada/.config/com.quarvell.orvanta");
  EXPECT_EQ(defaults.app_cache, "/home/ada/.cache/com.quarvell.orvanta");
  EXPECT_EQ(defaults.app_log, "/home/ada/.local/share/com.quarvell.orvanta/logs");
  EXPECT_EQ(defaults.home, "/home/ada/");
  EXPECT_EQ(defaults.temp, "/tmp");

  const UserFolders xdg = folders_with({{"HOME", "/home/ada"},
                                        {"XDG_DATA_HOME", "/xdg/data"},
                                        {"XDG_CONFIG_HOME", "relative/config"},  // ignored
                                        {"XDG_CACHE_HOME", "/xdg/cache"},
                                        {"TMPDIR", "/scratch"}});
  EXPECT_EQ(xdg.app_data, "/xdg/data/com.quarvell.orvanta");
  EXPECT_EQ(xdg.app_local_data, xdg.app_data);
  // The relative config directory was passed over in favour of the default under HOME.
  EXPECT_EQ(xdg.app_config, "/home/ada/.config/com.quarvell.orvanta");
  EXPECT_EQ(xdg.app_cache, "/xdg/cache/com.quarvell.orvanta");
  EXPECT_EQ(xdg.temp, "/scratch");
}

}  // namespace
}  // namespace orvanta
