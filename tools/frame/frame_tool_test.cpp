// orvanta-frame run as the user runs it: golden images of areas 0, 4, 5, 6 (at two times) and 7,
// and of area 0 as the light-budget view, the raptor's head lights moving with its walk, the lighting switches as the controls set them,
// its answers to bad arguments (exit status 2 and the reason), a built-in shader that stops the
// start-up, and damaged files of bundle main that it draws without.
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/native/image_io.h"
#include "engine/renderers/test_support/golden_image.h"

namespace {

struct ToolRun {
  int status = -1;     // exit status
  std::string output;  // standard output and error together
};

ToolRun run_tool(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string(ORVANTA_FRAME_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

bool have_front_end() { return std::filesystem::exists(std::string(ORVANTA_WEB_MOBILE) + "/src/settings.json"); }

const std::string kWebMobile = std::string("--web-mobile ") + ORVANTA_WEB_MOBILE;

// Area 0 (three overlapping coloured point lights under the unlit title, shadowed by four boxes),
// area 4 (the tile map's floor and barrier layers lit by a point light and a custom polygon, the
// barrier with its normal map), area 5 (a point light and a sector light among obstacles) and
// area 7 (two lights whose layer masks reach one gecko each), as the native engine draws them
// after three frames.
// Area 5 also with the shadow switch off: its obstacles then block nothing. Area 6 (the walking
// raptor, lit, with its normal map, carrying two lights on its head) at the start of "walk" and
// a quarter of a second into it. Area 0 also as the light-budget view: each receiver pixel in the
// colour of the lights it evaluates, the four boxes' shadows taking point lights away. The
// on-screen controls are left out and the moving obstacles and lights held still: the images are
// of the lit world as the scene stores it.
struct GoldenCase {
  int area;
  bool shadows;
  int time_ms = -1;     // the scene's clock at the last frame (--time); -1: three frames of 1/60 s
  bool budget = false;  // --budget on
};

std::string golden_name(const GoldenCase& c) {
  return "area" + std::to_string(c.area) + (c.shadows ? "" : "_no_shadows") + (c.budget ? "_budget" : "") +
         (c.time_ms >= 0 ? "_" + std::to_string(c.time_ms) + "ms" : "") + "_1200x900";
}

std::string time_argument(int time_ms) { return time_ms < 0 ? "" : " --time " + std::to_string(time_ms / 1000.0); }

class FrameToolGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FrameToolGolden, AreaMatchesGolden) {
  if (!have_front_end()) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  std::filesystem::create_directories(ORVANTA_FRAME_OUTPUT_DIR);
  const GoldenCase c = GetParam();
  const std::string name = golden_name(c);
  const std::string out = std::string(ORVANTA_FRAME_OUTPUT_DIR) + "/" + name + ".png";
  std::filesystem::remove(out);

  const ToolRun run = run_tool(kWebMobile + " --size 1200x900 --frames 3" + time_argument(c.time_ms) + " --area " +
                               std::to_string(c.area) + (c.shadows ? "" : " --shadows off") +
                               (c.budget ? " --budget on" : "") +
                               " --controls off --behaviours off --out " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  auto image = orvanta::platform::load_image(out);
  ASSERT_TRUE(image.ok()) << image.message();
  ASSERT_EQ(image->width, 1200);
  ASSERT_EQ(image->height, 900);

  const auto result = orvanta::engine::testing::compare_with_golden(
      *image, std::string(ORVANTA_FRAME_TESTDATA) + "/" + name + ".png", ORVANTA_FRAME_OUTPUT_DIR, name,
      /*tolerance=*/3);
  EXPECT_TRUE(result.matches) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Areas, FrameToolGolden,
                         ::testing::Values(GoldenCase{0, true}, GoldenCase{4, true}, GoldenCase{5, true},
                                           GoldenCase{5, false}, GoldenCase{6, true, 0}, GoldenCase{6, true, 250},
                                           GoldenCase{7, true}, GoldenCase{0, true, -1, true}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return "Area" + std::to_string(info.param.area) + (info.param.shadows ? "" : "NoShadows") +
                                  (info.param.budget ? "Budget" : "") +
                                  (info.param.time_ms >= 0 ? "At" + std::to_string(info.param.time_ms) + "ms" : "");
                         });

// Pixels of a drawn frame.
struct Frame {
  orvanta::platform::Image image;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
  }
  // The mean position of the pixels that `pick` takes, and how many there are.
  template <typename Pick>
  std::pair<glm::vec2, int> centroid(Pick pick) const {
    glm::vec2 sum{0};
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (pick(at(x, y))) sum += glm::vec2(x, y), ++n;
    return {n ? sum / static_cast<float>(n) : sum, n};
  }
};

// Area 6 at two times of "walk": the red marker on the head bone and the cyan sector light that
// hangs under it move with the head, and the light's patch of lit ground with them.
TEST(FrameTool, AreaSixsHeadLightsMoveAsTheRaptorWalks) {
  if (!have_front_end()) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  std::filesystem::create_directories(ORVANTA_FRAME_OUTPUT_DIR);
  std::vector<Frame> frames;
  for (const int ms : {0, 250}) {
    const std::string out = std::string(ORVANTA_FRAME_OUTPUT_DIR) + "/area6_walk_" + std::to_string(ms) + "ms.png";
    const ToolRun run = run_tool(kWebMobile + " --size 1200x900 --frames 3" + time_argument(ms) +
                                 " --area 6 --controls off --behaviours off --out " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    auto image = orvanta::platform::load_image(out);
    ASSERT_TRUE(image.ok()) << image.message();
    frames.push_back({std::move(*image)});
  }
  const auto red = [](std::array<int, 3> p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; };
  // The sector light's colour (118, 250, 239) on the grey stones: green and blue well over red.
  const auto cyan = [](std::array<int, 3> p) {
    return p[1] > p[0] + 25 && p[2] > p[0] + 25 && std::abs(p[1] - p[2]) < 40;
  };
  const auto [marker0, marker_pixels0] = frames[0].centroid(red);
  const auto [marker1, marker_pixels1] = frames[1].centroid(red);
  const auto [lit0, lit_pixels0] = frames[0].centroid(cyan);
  const auto [lit1, lit_pixels1] = frames[1].centroid(cyan);
  // The 64-unit marker at half scale, a little turned: about 32 × 32 pixels.
  EXPECT_NEAR(marker_pixels0, 1024, 200);
  EXPECT_NEAR(marker_pixels1, 1024, 200);
  EXPECT_GT(lit_pixels0, 3000);
  EXPECT_GT(lit_pixels1, 3000);
  int changed = 0;  // pixels lit by the sector light at one time and not at the other
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x) changed += cyan(frames[0].at(x, y)) != cyan(frames[1].at(x, y));
  EXPECT_GT(changed, 1000) << "of " << lit_pixels0 << " and " << lit_pixels1 << " lit pixels";
  EXPECT_GT(glm::length(marker1 - marker0), 2.0f)
      << "marker at " << marker0.x << "," << marker0.y << " then " << marker1.x << "," << marker1.y;
  EXPECT_GT(glm::length(lit1 - lit0), 3.0f)
      << "lit patch at " << lit0.x << "," << lit0.y << " then " << lit1.x << "," << lit1.y;
}

struct BadArguments {
  const char* name;
  std::string arguments;
  std::string message;
};

void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

class FrameToolArguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P(FrameToolArguments, ExitWithTwoAndSayWhy) {
  const BadArguments& c = GetParam();
  const ToolRun run = run_tool(c.arguments);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("orvanta-frame: " + c.message), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage: orvanta-frame"), std::string::npos) << run.output;
}

const std::string kOut = " --out /nonexistent-folder/never-written.png";

INSTANTIATE_TEST_SUITE_P(
    Table, FrameToolArguments,
    ::testing::Values(
        BadArguments{"MissingOut", kWebMobile + " --size 1200x900 --frames 1", "--out FILE.png is missing"},
        BadArguments{"ZeroSize", kWebMobile + " --size 0x0 --frames 1" + kOut,
                     "--size \"0x0\": each side must be 1 to 8192 pixels"},
        BadArguments{"SizeWithoutHeight", kWebMobile + " --size 1200x --frames 1" + kOut,
                     "--size \"1200x\": expected WxH"},
        BadArguments{"UnknownFlag", kWebMobile + " --size 1200x900 --frames 1 --zoom 2" + kOut,
                     "unknown argument \"--zoom\""},
        BadArguments{"FlagWithoutValue", kWebMobile + " --size 1200x900 --frames", "--frames needs a value"},
        BadArguments{"NoWebMobile", "--size 1200x900 --frames 1" + kOut, "--web-mobile DIR is missing"},
        BadArguments{"WebMobileNotThere", "--web-mobile /nonexistent-web-mobile --size 1200x900 --frames 1" + kOut,
                     "--web-mobile \"/nonexistent-web-mobile\": no such folder"},
        BadArguments{"ShadowsNeitherOnNorOff", kWebMobile + " --size 1200x900 --frames 1 --shadows maybe" + kOut,
                     "--shadows \"maybe\": expected on or off"},
        BadArguments{"LightingNeitherOnNorOff", kWebMobile + " --size 1200x900 --frames 1 --lighting dim" + kOut,
                     "--lighting \"dim\": expected on or off"},
        BadArguments{"AmbientWithoutValue", kWebMobile + " --size 1200x900 --frames 1 --ambient", "--ambient needs a value"},
        BadArguments{"NormalsNeitherOnNorOff", kWebMobile + " --size 1200x900 --frames 1 --normals yes" + kOut,
                     "--normals \"yes\": expected on or off"},
        BadArguments{"BudgetNeitherOnNorOff", kWebMobile + " --size 1200x900 --frames 1 --budget much" + kOut,
                     "--budget \"much\": expected on or off"},
        BadArguments{"ControlsNeitherOnNorOff", kWebMobile + " --size 1200x900 --frames 1 --controls half" + kOut,
                     "--controls \"half\": expected on or off"},
        BadArguments{"BehavioursNeitherOnNorOff", kWebMobile + " --size 1200x900 --frames 1 --behaviours 2" + kOut,
                     "--behaviours \"2\": expected on or off"},
        BadArguments{"AreaAndCamera", kWebMobile + " --size 1200x900 --frames 1 --area 0 --camera 1,2" + kOut,
                     "--area and --camera exclude each other"},
        BadArguments{"ZeroFrames", kWebMobile + " --size 1200x900 --frames 0" + kOut,
                     "--frames \"0\": expected a whole number of at least 1"},
        BadArguments{"NegativeTime", kWebMobile + " --size 1200x900 --frames 1 --time -1" + kOut,
                     "--time \"-1\": expected seconds from 0 to 3600"}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

// The lighting switches as the on-screen controls set them, on area 0 at the stored camera: with
// the lighting off the ground that no light reaches shows its own, brighter colours; with the
// ambient light off it is black; with normal maps off it stays as it was, and only the light under
// the three lights changes.
TEST(FrameTool, TheLightingSwitchesDrawAsTheControlsSetThem) {
  if (!have_front_end()) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  std::filesystem::create_directories(ORVANTA_FRAME_OUTPUT_DIR);
  // Boxes of the 300 x 225 frame: ground out of the lights' reach, and under all three lights.
  struct Box {
    int x0, x1, y0, y1;
  };
  const Box away{5, 65, 80, 200}, under{121, 177, 92, 169};
  const auto mean_in = [](const orvanta::platform::Image& image, Box b) {
    double sum = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x)
        for (int c = 0; c < 3; ++c) sum += image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + c];
    return sum / ((b.x1 - b.x0) * (b.y1 - b.y0) * 3);
  };
  std::map<std::string, orvanta::platform::Image> frames;
  for (const std::string flag : {"", "--lighting", "--ambient", "--normals"}) {
    const std::string out = std::string(ORVANTA_FRAME_OUTPUT_DIR) + "/switch" + (flag.empty() ? "" : flag.substr(1)) + ".png";
    const ToolRun run = run_tool(kWebMobile + " --size 300x225 --frames 2 --controls off --behaviours off" +
                                 (flag.empty() ? "" : " " + flag + " off") + " --out " + out);
    ASSERT_EQ(run.status, 0) << flag << ": " << run.output;
    auto image = orvanta::platform::load_image(out);
    ASSERT_TRUE(image.ok()) << image.message();
    frames.emplace(flag, std::move(*image));
  }
  const auto& lit = frames.at("");
  EXPECT_GT(mean_in(frames.at("--lighting"), away), mean_in(lit, away) + 20) << "own colours, brighter than the ambient light";
  EXPECT_EQ(mean_in(frames.at("--ambient"), away), 0) << "no light, no ambient light: black";
  EXPECT_GT(mean_in(frames.at("--ambient"), under), 10) << "the lights still light";
  EXPECT_EQ(mean_in(frames.at("--normals"), away), mean_in(lit, away));
  EXPECT_GT(std::abs(mean_in(frames.at("--normals"), under) - mean_in(lit, under)), 10);
}

// An area index past the scene's areas is only known once the scene is read; it is still the
// caller's mistake.
TEST(FrameTool, AreaPastTheLastIsABadArgument) {
  if (!have_front_end()) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  const ToolRun run = run_tool(kWebMobile + " --size 64x48 --frames 1 --area 99" + kOut);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("orvanta-frame: --area 99: area 99: the scene has 8 areas (0 to 7)"), std::string::npos)
      << run.output;
}

// The start-up compiles the built-in sprite material before the first frame, natively as in the
// page: a built-in shader that does not build stops it with the material's name and the GL's words.
TEST(FrameTool, ABrokenBuiltInShaderStopsTheStartUp) {
  if (!have_front_end()) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(ORVANTA_FRAME_OUTPUT_DIR) / "broken-builtin";
  fs::remove_all(copy);
  fs::create_directories(copy);
  fs::copy(ORVANTA_WEB_MOBILE, copy, fs::copy_options::recursive);
  const fs::path internal = copy / "assets" / "internal";
  std::ifstream config_in(internal / "config.json");
  const auto config = nlohmann::json::parse(config_in);
  const fs::path pack = internal / config.at("pack").get<std::string>();
  std::string text;
  {
    std::ifstream in(pack, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto json = nlohmann::json::parse(text);
  bool broken = false;
  for (auto& asset : json.at("assets"))
    if (asset.value("name", "") == "builtin-sprite") {
      std::string source = asset.at("data").at("source").get<std::string>();
      for (std::size_t at = source.find("void main"); at != std::string::npos; at = source.find("void main", at + 1))
        source.replace(at, 9, "void not_main");
      asset["data"]["source"] = source;
      broken = true;
    }
  ASSERT_TRUE(broken) << "bundle internal holds no builtin-sprite effect";
  std::ofstream(pack, std::ios::binary) << json.dump();

  const ToolRun run = run_tool("--web-mobile " + copy.string() + " --size 64x48 --frames 1" + kOut);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("orvanta-frame: built-in material ui-sprite-material: builtin-sprite.effect: shader "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("link failed"), std::string::npos) << run.output;
  fs::remove_all(copy);
}

// The ground's image, the titles' font and the tile map cut in half, as the page meets them: area
// 0 is still drawn, the ground white (the ambient term alone, flat, away from the lights), and
// standard error names each file with what is drawn instead.
TEST(FrameTool, ADamagedImageFontAndMapAreDrawnWithout) {
  if (!have_front_end()) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(ORVANTA_FRAME_OUTPUT_DIR) / "damaged-natives";
  fs::remove_all(copy);
  fs::create_directories(copy);
  fs::copy(ORVANTA_WEB_MOBILE, copy, fs::copy_options::recursive);
  const std::string image = "native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png";
  const std::string font = "native/b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee/smilesans_mini.ttf";
  const std::string map = "native/01/01aac2c0-9bee-41cf-98e7-fc4dec1be361/map.tmx";
  for (const std::string& file : {image, font, map}) {
    const fs::path path = copy / "assets" / "main" / file;
    ASSERT_TRUE(fs::exists(path)) << path;
    fs::resize_file(path, fs::file_size(path) / 2);
  }

  const std::string out = (copy / "area0.png").string();
  const ToolRun run = run_tool("--web-mobile " + copy.string() + " --size 1200x900 --frames 1 --area 0 --out " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string image_line = "orvanta: bundle main: " + image + ": cannot decode '" + (copy / "assets" / "main" / image).string() + "': ";
  EXPECT_NE(run.output.find(image_line), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("; it is drawn as the built-in white texture\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("orvanta: bundle main: " + font +
                            ": the font cannot be loaded: font 'smilesans_mini' is not a TrueType font; its text is "
                            "drawn with the default face\n"),
            std::string::npos)
      << run.output;
  // The map breaks off inside an element: the reader names the line, and the map is left out.
  const std::size_t map_line = run.output.find("orvanta: bundle main: " + map + ":");
  ASSERT_NE(map_line, std::string::npos) << run.output;
  const std::string line = run.output.substr(map_line, run.output.find('\n', map_line) - map_line);
  EXPECT_NE(line.find(": not well-formed XML ("), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with("; the tile map is not drawn")) << line;

  auto frame = orvanta::platform::load_image(out);
  ASSERT_TRUE(frame.ok()) << frame.message();
  for (const auto& [x, y] : {std::pair{20, 780}, std::pair{100, 830}, std::pair{179, 879}}) {
    const std::size_t at = (static_cast<std::size_t>(y) * 1200 + static_cast<std::size_t>(x)) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(frame->rgba[at + c], 102, 2) << x << "," << y;
  }
  fs::remove_all(copy);
}

}  // namespace
