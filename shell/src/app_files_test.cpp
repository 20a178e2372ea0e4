#include "shell/src/app_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// A home with the application's data folder and a config folder that is a link to elsewhere, a
// file of the user's beside them, and links from inside the data folder to the outside.
class AppFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvanta-app-files.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    home = root / "home";
    data = home / ".local/share/com.quarvell.orvanta";
    config = home / ".config/com.quarvell.orvanta";
    fs::create_directories(data / "sub");
    fs::create_directories(home / ".config");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", config);
    write(data / "icon.png", "inside");
    write(root / "elsewhere/settings.png", "config");
    write(home / "secret.png", "the user's");
    fs::create_directory_symlink(home, data / "link-out");
    fs::create_symlink("../../../secret.png", data / "file-link");
    roots = {data.string(), config.string()};
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

  Result<std::vector<std::uint8_t>> read(const std::string& path, const fs::path& cwd, std::size_t max = 1024) {
    return read_app_file(path, roots, cwd.string(), max);
  }

  fs::path root, home, data, config;
  std::vector<std::string> roots;
};

std::string refused(std::string_view path) {
  return "refused: \"" + std::string(path) + "\" is outside the application's folders";
}

TEST_F(AppFiles, ReadsOnlyFilesWhoseRealPathIsInsideTheApplicationsFolders) {
  const std::string d = data.string();
  const struct {
    std::string path;
    fs::path cwd;
    std::string error;  // "" for a file that is read
  } cases[] = {
      {d + "/icon.png", root, ""},
      {"icon.png", data, ""},                                 // relative to the working directory
      {d + "/sub/../icon.png", root, ""},                     // ".." that stays inside
      {config.string() + "/settings.png", root, ""},          // a folder of the application that is a link
      {(root / "elsewhere/settings.png").string(), root, ""},  // ... and its real place
      {d + "/../../../secret.png", root, refused(d + "/../../../secret.png")},
      {"../../../secret.png", data, refused("../../../secret.png")},
      {"secret.png", home, refused("secret.png")},
      {(home / "secret.png").string(), data, refused((home / "secret.png").string())},
      {d + "/link-out/secret.png", root, refused(d + "/link-out/secret.png")},  // a folder link that points out
      {d + "/file-link", root, refused(d + "/file-link")},                      // a file link that points out
      {d + "/link-out/missing.png", root, refused(d + "/link-out/missing.png")},  // missing, but outside
      {"/etc/passwd", data, refused("/etc/passwd")},
      {"", data, refused("")},
      {d + "/missing.png", root, "cannot read \"" + d + "/missing.png\": no such file"},
      {d + "/sub", root, "cannot read \"" + d + "/sub\": not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " from " + c.cwd.string());
    const auto bytes = read(c.path, c.cwd);
    if (c.error.empty()) {
      ASSERT_TRUE(bytes.ok()) << bytes.message();
      EXPECT_FALSE(bytes->empty());
    } else {
      ASSERT_FALSE(bytes.ok());
      EXPECT_EQ(bytes.message(), c.error);
    }
  }
}

TEST_F(AppFiles, RefusesAFileLargerThanTheLimitAndAFolderListHoldsNoUserFolders) {
  const auto big = read((data / "icon.png").string(), root, 3);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.message(), "cannot read \"" + (data / "icon.png").string() + "\": larger than 3 bytes");

  const UserFolders folders{"/d", "/d", "/c", "/k", "/d/logs", "/h", "/t"};
  EXPECT_EQ(app_file_roots(folders, std::nullopt), (std::vector<std::string>{"/d", "/d", "/c", "/k", "/d/logs"}));
  EXPECT_EQ(app_file_roots(folders, "/r").back(), "/r");
}

}  // namespace
}  // namespace orvanta
