// Project settings: the shipped file reads as the values the engine acts on, absent keys take
// the defaults, and a wrong value is refused with the path of the key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/loader/settings.h"

namespace orvanta::loader {
namespace {

// A file that cannot be opened gives an empty string, which is not JSON, so the caller's
// ASSERT_TRUE on the parse result reports it.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the real web/src/settings.json, so a change to the values checked here has to be made in
// both places. The ASSERT lines stop the test before a failed result or an empty layer list is
// accessed.
TEST(Settings, TheShippedFileGivesTheProjectValues) {
  auto s = parse_settings(read_file(ORVANTA_SOURCE_DIR "/web/src/settings.json"));
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(s->design.width, 1200);
  EXPECT_EQ(s->design.height, 900);
  EXPECT_EQ(s->design.policy, engine::ResolutionPolicy::FixedHeight);
  ASSERT_EQ(s->custom_layers.size(), 1u);
  EXPECT_EQ(s->custom_layers[0].name, "ORVANTA-SHADOW");
  EXPECT_EQ(s->custom_layers[0].bit, 0);
  EXPECT_FALSE(s->webgl_antialias);
  EXPECT_EQ(s->launch_scene, "db://assets/Orvanta-samples/Scene_Orvanta.scene");
  EXPECT_EQ(s->preload_bundles, std::vector<std::string>{"main"});
  EXPECT_EQ(s->download_max_concurrency, 15);
  EXPECT_EQ(s->effect_settings_path, "src/effect.bin");
  EXPECT_EQ(s->splash.total_time_ms, 2000);
  EXPECT_EQ(s->splash.display_ratio, 1);
  // The components are expected as byte values over 255. The comparison allows a few float steps,
  // because a decimal in the file need not round to exactly the same float.
  EXPECT_FLOAT_EQ(s->splash.background[0], 4.0f / 255);
  EXPECT_FLOAT_EQ(s->splash.background[1], 9.0f / 255);
  EXPECT_FLOAT_EQ(s->splash.background[2], 10.0f / 255);
  EXPECT_FLOAT_EQ(s->splash.background[3], 1.0f / 255);
}

TEST(Settings, AbsentKeysTakeTheEngineDefaults) {
  // With an empty object every section is absent, so each section is read as an empty object and
  // must leave the member initialisers as they are.
  auto s = parse_settings("{}");
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(s->design.height, 900);
  EXPECT_EQ(s->download_max_concurrency, 15);
  EXPECT_EQ(s->splash.total_time_ms, 2000);
  EXPECT_TRUE(s->custom_layers.empty());
  EXPECT_TRUE(s->launch_scene.empty());
}

TEST(Settings, WrongValuesAreRefusedWithTheirPath) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[1]", "settings: expected an object, got [1]"},
      {"{\"screen\": {\"designResolution\": {\"height\": \"900\"}}}",
       "settings: screen.designResolution.height: expected a number, got \"900\""},
      {"{\"screen\": {\"designResolution\": {\"height\": 0}}}",
       "settings: screen.designResolution.height: expected a positive number, got 0"},
      {"{\"screen\": {\"designResolution\": {\"policy\": 1}}}",
       "settings: screen.designResolution.policy: resolution policy 1 is not supported (only 3, FIXED_HEIGHT)"},
      {"{\"engine\": {\"customLayers\": [{\"name\": \"X\", \"bit\": 20}]}}",
       "settings: engine.customLayers[0].bit: expected an integer from 0 to 19, got 20"},
      {"{\"engine\": {\"customLayers\": [{\"bit\": 0}]}}", "settings: engine.customLayers[0].name: missing"},
      {"{\"engine\": {\"macros\": {\"ENABLE_WEBGL_ANTIALIAS\": 0}}}",
       "settings: engine.macros.ENABLE_WEBGL_ANTIALIAS: expected true or false, got 0"},
      {"{\"assets\": {\"downloadMaxConcurrency\": 0}}",
       "settings: assets.downloadMaxConcurrency: expected an integer from 1 to 1000, got 0"},
      {"{\"assets\": {\"preloadBundles\": [\"main\"]}}",
       "settings: assets.preloadBundles[0]: expected an object {\"bundle\": name}"},
      {"{\"splashScreen\": {\"logo\": {\"base64\": \"data:image/jpeg;base64,AAAA\"}}}",
       "settings: splashScreen.logo.base64: expected a \"data:image/png;base64,\" URI"},
      {"{\"splashScreen\": {\"background\": {\"color\": {\"x\": 4}}}}",
       "settings: splashScreen.background.color.x: expected a number from 0 to 1"},
      {"{\"launch\": []}", "settings: launch: expected an object, got []"},
      {"{\n  \"a\": 1,\n  \"b\": }", "settings: not JSON (line 3, column 8)"},
  };
  for (const auto& c : cases) {
    auto s = parse_settings(c.text);
    // ASSERT ends the whole test at the first text that is accepted, since there is then no error
    // to compare. A differing message is only recorded, and the loop goes on.
    ASSERT_FALSE(s.ok()) << c.text;
    EXPECT_EQ(s.message(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace orvanta::loader
