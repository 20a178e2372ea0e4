// Bundle configurations: a complete one reads back with its kinds of native file, and each kind
// of mistake is refused with a message that names the bundle and the key.
#include <gtest/gtest.h>

#include <string>

#include "engine/loader/bundle_config.h"

namespace orvanta::loader {
namespace {

// The complete configuration that most refusal cases below are edited from. The edits search for
// exact text, so a change of spacing or order here can break them. The id ending in "@6c48a" has
// no native file, which is allowed: native files must be listed ids, but not the reverse.
const char* const kMain = R"({
  "format": "orvanta.bundle", "version": 1, "name": "main", "deps": [],
  "pack": "import/0f/0fef9909a.json",
  "uuids": ["27ca57f5-66b3-47c3-8f99-95ef1152f110", "27ca57f5-66b3-47c3-8f99-95ef1152f110@6c48a",
            "b1c59c78-7d40-4fae-ad60-e71d23e89bee", "0f0e0d0c-0b0a-4908-8706-050403020100"],
  "paths": {"db:/assets/Orvanta-samples/Scene_Orvanta": {"uuid": "0f0e0d0c-0b0a-4908-8706-050403020100", "type": "cc.SceneAsset"}},
  "scenes": {"db://assets/Orvanta-samples/Scene_Orvanta.scene": "0f0e0d0c-0b0a-4908-8706-050403020100"},
  "native": [
    {"uuid": "27ca57f5-66b3-47c3-8f99-95ef1152f110", "file": "native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png"},
    {"uuid": "b1c59c78-7d40-4fae-ad60-e71d23e89bee", "file": "native/b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee/smilesans_mini.ttf"}
  ]
})";

// Changes the first occurrence only, in its own copy of the text. If `from` is absent, the
// expectation records it and replace() then throws std::out_of_range, so a stale edit cannot pass
// unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(BundleConfig, ReadsACompleteConfiguration) {
  auto c = parse_bundle_config(kMain, "main");
  // An assertion, since the lines below read through the result.
  ASSERT_TRUE(c.ok()) << c.message();
  EXPECT_EQ(c->pack, "import/0f/0fef9909a.json");
  EXPECT_EQ(c->uuids.size(), 4u);
  ASSERT_EQ(c->scenes.size(), 1u);
  EXPECT_EQ(c->scenes[0].url, "db://assets/Orvanta-samples/Scene_Orvanta.scene");
  ASSERT_EQ(c->paths.size(), 1u);
  EXPECT_EQ(c->paths[0].type, "cc.SceneAsset");
  ASSERT_EQ(c->natives.size(), 2u);
  // The JSON gives no kind, so these come from the extensions. Image is also the default of
  // NativeFile, which makes the font the more telling of the two.
  EXPECT_EQ(c->natives[0].kind, NativeKind::Image);
  EXPECT_EQ(c->natives[1].kind, NativeKind::Font);
  // holds() compares the whole id, suffix included.
  EXPECT_TRUE(c->holds("27ca57f5-66b3-47c3-8f99-95ef1152f110@6c48a"));
}

// Each edited case makes one change to the complete configuration, so the checks ahead of the
// broken one pass and the message shows which check refused it.
TEST(BundleConfig, RefusesMistakes) {
  const std::string w = "bundle main: config.json";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"<!DOCTYPE html><html></html>", w + ": not JSON (line 1, column 1)"},
      {"{\"a\":\n" + std::string(100000, '['), w + ": nested deeper than 512 levels (line 2, column 512)"},
      {replaced(kMain, "\"orvanta.bundle\"", "\"other\""), w + ": format: expected \"orvanta.bundle\", got \"other\""},
      {replaced(kMain, "\"version\": 1", "\"version\": 2"), w + ": version: version 2 is not supported (only 1)"},
      {replaced(kMain, "\"name\": \"main\"", "\"name\": \"internal\""), w + ": name: expected \"main\", got \"internal\""},
      {replaced(kMain, "import/0f/", "import/0e/"),
       w + ": pack: expected \"import/<first two characters>/<pack id>.json\", got \"import/0e/0fef9909a.json\""},
      {replaced(kMain, "\"0f0e0d0c-0b0a-4908-8706-050403020100\"]", "\"0f0e0d0c-0b0a-4908-8706-050403020100\", \"b1c59c78-7d40-4fae-ad60-e71d23e89bee\"]"),
       w + ": uuids: \"b1c59c78-7d40-4fae-ad60-e71d23e89bee\" is listed twice"},
      {replaced(kMain, "\"27ca57f5-66b3-47c3-8f99-95ef1152f110\", \"27ca", "\"27CA57F5-66b3-47c3-8f99-95ef1152f110\", \"27ca"),
       w + ": uuids: \"27CA57F5-66b3-47c3-8f99-95ef1152f110\" is not an asset id"},
      {replaced(kMain, "Scene_Orvanta.scene\": \"0f0e0d0c", "Scene_Orvanta.scene\": \"1f0e0d0c"),
       w + ": scenes.db://assets/Orvanta-samples/Scene_Orvanta.scene: \"1f0e0d0c-0b0a-4908-8706-050403020100\" is not one of the bundle's uuids"},
      {replaced(kMain, "native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png", "native/28/27ca57f5-66b3-47c3-8f99-95ef1152f110.png"),
       w + ": native[0].file: expected a file under \"native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110\", got \"native/28/27ca57f5-66b3-47c3-8f99-95ef1152f110.png\""},
      {replaced(kMain, "95ef1152f110.png", "95ef1152f110.jpg"),
       w + ": native[0].file: \"native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.jpg\": unknown native file kind (png, ttf or tmx)"},
      {replaced(kMain, "e71d23e89bee/smilesans_mini.ttf", "e71d23e89bee/../x.ttf"),
       w + ": native[1].file: expected a file under \"native/b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee\", got \"native/b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee/../x.ttf\""},
  };
  for (const auto& c : cases) {
    auto r = parse_bundle_config(c.text, "main");
    // The expected message is printed to tell which case was wrongly accepted.
    ASSERT_FALSE(r.ok()) << c.error;
    // The whole message is compared, so rewording an error in the parser means changing it here
    // too.
    EXPECT_EQ(r.message(), c.error);
  }
}

}  // namespace
}  // namespace orvanta::loader
