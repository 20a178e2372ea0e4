#include "shell/src/scene_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

class SceneCommands : public testing::CommandTest {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("orvanta-scene-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    services.folders.app_data = (root / "data" / "com.quarvell.orvanta").string();
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(SceneCommands, StartSceneAnswersTheFileGivenAtStartOrNothing) {
  // What a run started with --scene grants (start_options.h).
  const PermissionGrant grant = testing::grant_of(R"(["scene:allow-start-scene"])");
  const auto run = [&](std::string_view command) { return CommandTest::run(command, json::object(), grant); };
  auto none = run("scene:start-scene");
  ASSERT_TRUE(none.ok()) << none.message();
  EXPECT_TRUE(none->is_null());

  fs::create_directories(root);
  std::ofstream(root / "edited.scene") << "{\"scene\": 1}";
  services.start_scene = (root / "edited.scene").string();
  auto given = run("scene:start-scene");
  ASSERT_TRUE(given.ok()) << given.message();
  EXPECT_EQ(*given, json({{"name", "edited.scene"}, {"text", "{\"scene\": 1}"}}));

  services.start_scene = (root / "missing.scene").string();
  auto missing = run("scene:start-scene");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "--scene " + services.start_scene + ": No such file or directory");
}

}  // namespace
}  // namespace orvanta
