// orvanta-probe skeleton run as the user runs it: the pose of a small fixture at a time of its
// animation, worked out by hand; damaged files and bad arguments end with exit status 2 and the
// reason.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/probe/probe_tool_run.h"

namespace {

using nlohmann::json;

using orvanta::probe_testing::ToolRun;

// The file each test writes its skeleton to.
std::filesystem::path skeleton_file() {
  return orvanta::probe_testing::test_file(ORVANTA_SKELETON_TOOL_OUTPUT_DIR, ".json");
}

// Writes `skeleton` to the test's file and runs the probe with `arguments`, where "{file}" stands
// for that file.
ToolRun run_probe(const std::string& skeleton, std::string arguments) {
  const std::filesystem::path file = skeleton_file();
  std::ofstream(file, std::ios::binary) << skeleton;
  const std::size_t at = arguments.find("{file}");
  if (at != std::string::npos) arguments.replace(at, 6, "'" + file.string() + "'");
  return orvanta::probe_testing::run_probe(ORVANTA_SKELETON_TOOL_OUTPUT_DIR, "skeleton " + arguments);
}

// "arm" at (10, 0) turns from 90° by a further 0° to 90° over a second: at 0.5 s it stands at
// 135°. It carries a 4 × 2 region in slot "box", drawn after the empty slot "empty".
const char* const kFixture = R"({"skeleton": {"spine": "3.8.99"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 90}],
  "slots": [{"name": "empty", "bone": "root"}, {"name": "box", "bone": "arm", "color": "ff8000ff", "attachment": "plate"}],
  "skins": [{"name": "default", "attachments": {"box": {"plate": {"width": 4, "height": 2}}}}],
  "animations": {"spin": {"bones": {"arm": {"rotate": [{"angle": 0}, {"time": 1, "angle": 90}]}}}}})";

TEST(SkeletonTool, PrintsThePoseAtTheTime) {
  const ToolRun run = run_probe(kFixture, "{file} --animation spin --time 0.5");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const json answer = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(answer.is_object() && answer.size() == 2 && answer.contains("bones") && answer.contains("slots")) << run.out;

  const float h = std::sqrt(0.5f);
  // World at 135°: x axis (−h, h), y axis (−h, −h).
  const float arm[6] = {-h, -h, h, -h, 10, 0};
  ASSERT_EQ(answer["bones"].size(), 2u);
  EXPECT_EQ(answer["bones"]["root"], json::parse("[1, 0, 0, 1, 0, 0]"));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(answer["bones"]["arm"][i].get<float>(), arm[i], 1e-5f) << i;

  const json& slots = answer["slots"];
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0], json::parse(R"({"name": "empty", "attachment": null, "color": [1, 1, 1, 1], "vertices": []})"));
  EXPECT_EQ(slots[1]["name"], "box");
  EXPECT_EQ(slots[1]["attachment"], "plate");
  EXPECT_NEAR(slots[1]["color"][1].get<float>(), 128.0f / 255, 1e-6f);
  // Corners (−2, −1), (−2, 1), (2, 1), (2, −1) turned by 135° about (10, 0).
  const float corners[4][2] = {{10 + 3 * h, -h}, {10 + h, -3 * h}, {10 - 3 * h, h}, {10 - h, 3 * h}};
  ASSERT_EQ(slots[1]["vertices"].size(), 4u);
  for (int v = 0; v < 4; ++v) {
    EXPECT_NEAR(slots[1]["vertices"][v][0].get<float>(), corners[v][0], 1e-4f) << v;
    EXPECT_NEAR(slots[1]["vertices"][v][1].get<float>(), corners[v][1], 1e-4f) << v;
  }
}

TEST(SkeletonTool, WithoutAnAnimationPrintsTheSetupPose) {
  const ToolRun run = run_probe(kFixture, "{file}");
  ASSERT_EQ(run.status, 0) << run.err;
  const json answer = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(answer.is_discarded()) << run.out;
  EXPECT_EQ(answer["bones"]["arm"], json::parse("[0, -1, 1, 0, 10, 0]"));
}

struct BadRun {
  const char* name;
  std::string skeleton;
  std::string arguments;
  std::string message;  // what follows "orvanta-probe: " on standard error; "{file}" for the file
};

void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class SkeletonToolRefusals : public ::testing::TestWithParam<BadRun> {};

TEST_P(SkeletonToolRefusals, ExitWithTwoAndSayWhy) {
  const BadRun& c = GetParam();
  const ToolRun run = run_probe(c.skeleton, c.arguments);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  std::string message = c.message;
  const std::size_t at = message.find("{file}");
  if (at != std::string::npos) message.replace(at, 6, skeleton_file().string());
  EXPECT_NE(run.err.find("orvanta-probe: " + message + "\n"), std::string::npos) << run.err;
}

const BadRun kBadRuns[] = {
    {"DamagedFile", R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "hand"}]})", "{file}",
     "{file}: bone 'arm': parent: no earlier bone 'hand'"},
    {"LaterFormat", R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"}]})", "{file}",
     "{file}: skeleton: spine: version '4.2.22' is not supported (this player reads 3.8 exports)"},
    {"NotJson", "{\"bones\": [", "{file}", "{file}: invalid JSON at line 1, column 12"},
    {"UnknownAnimation", kFixture, "{file} --animation dance", "{file}: no animation 'dance'"},
    {"TimeNotANumber", kFixture, "{file} --animation spin --time soon", "--time: expected a number of seconds, got 'soon'"},
    {"MissingFile", kFixture, "/nonexistent/x.json", "/nonexistent/x.json: cannot be read"},
    {"NoFileGiven", kFixture, "--animation spin", "skeleton needs a FILE.json"},
    {"TwoFiles", kFixture, "{file} other.json", "unexpected argument 'other.json'"},
    {"UnknownOption", kFixture, "{file} --loop", "unexpected argument '--loop'"},
};

INSTANTIATE_TEST_SUITE_P(Skeleton, SkeletonToolRefusals, ::testing::ValuesIn(kBadRuns),
                         [](const ::testing::TestParamInfo<BadRun>& info) { return info.param.name; });

}  // namespace
