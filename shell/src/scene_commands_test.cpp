#include "shell/src/scene_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SceneCommands : public testing::CommandTest {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("orvanta-scene-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    services.folders.app_data = (root / "data" / "com.quarvell.orvanta").string();
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path saved() const { return fs::path(services.folders.app_data) / scene_commands::kSavedSceneFile; }
  fs::path root;
};

TEST_F(SceneCommands, SaveWritesTheOneFileInTheDataFolderMakingTheFolderAndReplacingTheLastSave) {
  auto first = run("scene:save", {{"text", "{\"format\": \"orvanta.scene\"}"}});
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_EQ(*first, json({{"path", saved().string()}}));
  EXPECT_EQ(read_file(saved()), "{\"format\": \"orvanta.scene\"}");
  ASSERT_TRUE(run("scene:save", {{"text", "second"}}).ok());
  EXPECT_EQ(read_file(saved()), "second");
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(saved().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SceneCommands, SaveRefusesWhatItCannotTakeWithAStableMessageAndKeepsTheLastSave) {
  ASSERT_TRUE(run("scene:save", {{"text", "kept"}}).ok());
  const struct {
    json args;
    std::string message;
  } cases[] = {
      {json::object(), "invalid arguments for scene:save: \"text\" must be a string"},
      {{{"text", 5}}, "invalid arguments for scene:save: \"text\" must be a string"},
      {{{"text", std::string(scene_commands::kMaxSceneBytes + 1, ' ')}},
       "invalid arguments for scene:save: \"text\" is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    const auto result = run("scene:save", c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.message);
  }
  EXPECT_EQ(read_file(saved()), "kept");
}

TEST_F(SceneCommands, ASaveThatCannotWriteSaysWhereAndWhy) {
  // The data folder's place is taken by a file.
  fs::create_directories(root / "data");
  std::ofstream(root / "data" / "com.quarvell.orvanta") << "not a folder";
  const auto result = run("scene:save", {{"text", "x"}});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message().rfind("scene:save: could not write " + saved().string() + ": ", 0), 0u)
      << result.message();
}

TEST_F(SceneCommands, StartSceneAnswersTheFileGivenAtStartOrNothing) {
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

TEST_F(SceneCommands, OnlyTheMainWindowIsGrantedThem) {
  for (const char* command : {"scene:save", "scene:start-scene"}) {
    EXPECT_TRUE(testing::default_grant().allows("main", command)) << command;
    EXPECT_FALSE(testing::default_grant().allows("other", command)) << command;
  }
}

}  // namespace
}  // namespace orvanta
