/*
 * Checks the scene command against real files and the download rule against a table of addresses
 * and names. The command tests go through the fixture's run, so the permission grant and the JSON
 * answer are exercised along with the file reading. The download rule is a plain function of two
 * strings and needs no fixture.
 */
#include "shell/src/scene_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/src/request.h"
#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

class SceneCommands : public testing::CommandTest {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's folder.
    root = fs::temp_directory_path() / ("orvanta-scene-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left; the folder itself is made
    // only by a test that needs it.
    fs::remove_all(root);
    services.folders.app_data = (root / "data" / "com.quarvell.orvanta").string();
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(SceneCommands, StartSceneAnswersTheFileGivenAtStartOrNothing) {
  // What a run started with --scene grants (start_options.h).
  const PermissionGrant grant = testing::grant_of(R"(["scene:allow-start-scene"])");
  // The base class is named because the lambda's own name hides the fixture's run.
  const auto run = [&](std::string_view command) { return CommandTest::run(command, json::object(), grant); };
  auto none = run("scene:start-scene");
  ASSERT_TRUE(none.ok()) << none.message();
  EXPECT_TRUE(none->is_null());

  fs::create_directories(root);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(root / "edited.scene") << "{\"scene\": 1}";
  services.start_scene = (root / "edited.scene").string();
  auto given = run("scene:start-scene");
  ASSERT_TRUE(given.ok()) << given.message();
  EXPECT_EQ(*given, json({{"name", "edited.scene"}, {"text", "{\"scene\": 1}"}}));

  services.start_scene = (root / "missing.scene").string();
  auto missing = run("scene:start-scene");
  ASSERT_FALSE(missing.ok());
  // This text comes from the error code of the size query, which fails before the file is opened.
  EXPECT_EQ(missing.message(), "--scene " + services.start_scene + ": No such file or directory");
}

// Only the saved scene, made by a page of the application origin, may be written; whatever else
// the page (or a page of another origin) downloads is refused, saying why.
TEST(SceneDownloads, OnlyTheApplicationPagesSavedSceneMayBeWritten) {
  const std::string page = "blob:" + std::string(kAppOrigin) + "/7f3c-11";
  const std::string file(scene_commands::kSavedSceneFile);
  struct Case {
    std::string source, name, error;  // error "": allowed
  };
  // Each refused case breaks one condition only, so its message shows which check answered. Names
  // are compared whole: a "../" before the right name is enough for a refusal.
  const Case cases[] = {
      {page, file, ""},
      {page, "other.txt", "the page may only save Scene_Orvanta.saved.scene, not other.txt"},
      {page, "", "the page may only save Scene_Orvanta.saved.scene, not (unnamed)"},
      {page, "../" + file, "the page may only save Scene_Orvanta.saved.scene, not ../" + file},
      {"blob:https://elsewhere.example/7f3c", file,
       "it does not come from the application's page: blob:https://elsewhere.example/7f3c"},
      {std::string(kAppOrigin) + "/index.html", file,
       "it does not come from the application's page: " + std::string(kAppOrigin) + "/index.html"},
      {"", file, "it does not come from the application's page: (none)"},
  };
  for (const Case& c : cases) {
    const Status allowed = scene_commands::may_save_download(c.source, c.name);
    EXPECT_EQ(allowed.ok() ? std::string() : allowed.message(), c.error) << c.source << " " << c.name;
  }
}

}  // namespace
}  // namespace orvanta
