// The asset library over two small bundles: "internal" with the engine's sprite effect and a
// material, "main" with an image (texture and sprite frame), a font, a material on internal's
// effect and a scene whose component names a sprite frame. Covers the load steps, resolution
// of scene references, incomplete bundles, classes that a bundle makes known, and the damaged
// files a bundle does without (an image, a font, an effect, a tile map) with the notices that
// name them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/scene_test_classes.h"
#include "engine/loader/asset_library.h"
#include "engine/loader/bundle_classes.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/ui/ui_classes.h"

namespace orvanta::loader {
namespace {

using nlohmann::ordered_json;

// Builds the two bundles as JSON values and pushes their text through the library's public load
// steps, without a Device, so the outcome is judged from assets, error texts and notices alone.
// The fixture's load() runs the steps for one bundle in order and hands back the first error.
// Tests that need a damaged bundle copy a JSON value, alter one place in the copy and load that.
// Bundle internal has to be finished before main, because a material of main is made from
// internal's effect. Where several cases run in one test, each gets a new library, while the class
// registry stays the same.
const std::string kEffect = "11111111-1111-4111-8111-111111111111";
const std::string kMaterial = "22222222-2222-4222-8222-222222222222";
// Also the stem of two further ids: the texture is this uuid with "@6c48a" appended and the sprite
// frame is this uuid with "@f9941".
const std::string kImage = "27ca57f5-66b3-47c3-8f99-95ef1152f110";
const std::string kFont = "b1c59c78-7d40-4fae-ad60-e71d23e89bee";
const std::string kScene = "33333333-3333-4333-8333-333333333333";
const std::string kTinted = "44444444-4444-4444-8444-444444444444";
const std::string kSceneUrl = "db://assets/Test.scene";

// A path that cannot be opened gives an empty string and no error here, so a wrong source
// directory only shows later, when the effect text is used. Binary mode keeps the bytes as they
// are in the file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The doubled braces make an object with one key, because the JSON library reads a list whose
// elements are all pairs starting with a string as an object. Calls that pass a temporary
// std::string write loader::ref, since argument-dependent lookup could otherwise pick the deleted
// std::ref overload for temporaries.
ordered_json ref(const std::string& id) { return {{"__uuid__", id}}; }

struct Bundles {
  ordered_json internal_config, internal_pack, main_config, main_pack;
};

// The same brace rule shapes everything below: {kEffect, kMaterial} holds plain strings and
// becomes an array, while {{kSceneUrl, kScene}} holds one pair and becomes an object from url to
// uuid. An empty array has to be spelled ordered_json::array(), as empty braces would not give
// one.
Bundles make_bundles() {
  Bundles b;
  b.internal_config = {{"format", "orvanta.bundle"}, {"version", 1}, {"name", "internal"}, {"deps", ordered_json::array()},
                       {"pack", "import/07/07c50ca06.json"}, {"uuids", {kEffect, kMaterial}}};
  // The effect source is the engine's own file, read from the source tree, so these tests also
  // depend on that file parsing and on it knowing the macros USE_LOCAL and TWO_COLORED.
  b.internal_pack = {
      {"format", "orvanta.pack"}, {"version", 1}, {"bundle", "internal"},
      {"assets",
       {{{"uuid", kEffect}, {"type", "cc.EffectAsset"}, {"name", "builtin-sprite"},
         {"data", {{"file", "builtin-sprite.effect"},
                   {"source", read_file(ORVANTA_SOURCE_DIR "/engine/effects/builtin-sprite.effect")}}}},
        {{"uuid", kMaterial}, {"type", "cc.Material"}, {"name", "ui-sprite-material"},
         {"data", {{"effect", ref(kEffect)}, {"technique", 0}, {"defines", {{"USE_LOCAL", true}}}}}}}}};
  const std::string texture = kImage + "@6c48a", frame = kImage + "@f9941";
  // Tests remove uuids by position: 0 image, 1 texture, 2 frame, 3 font, 4 tinted material, 5
  // scene. Append new entries at the end, or the index used in the refusal test points at another
  // asset.
  b.main_config = {{"format", "orvanta.bundle"}, {"version", 1}, {"name", "main"}, {"deps", ordered_json::array()},
                   {"pack", "import/0f/0fef9909a.json"},
                   {"uuids", {kImage, texture, frame, kFont, kTinted, kScene}},
                   {"scenes", {{kSceneUrl, kScene}}},
                   {"native", {{{"uuid", kImage}, {"file", "native/27/" + kImage + ".png"}},
                               {{"uuid", kFont}, {"file", "native/b1/" + kFont + "/smilesans_mini.ttf"}}}}};
  // The component test.Everything is deliberately a class the registry does not know at first; its
  // _frame refers to the sprite frame of this same bundle, so reading the scene exercises both
  // class lookup and asset lookup.
  ordered_json scene = {
      {"format", "orvanta.scene"}, {"version", 1}, {"name", "Test"},
      {"nodes", {{{"name", "area"},
                  {"components", {{{"__type__", "cc.UITransform"}, {"_contentSize", {1280, 900}}},
                                  {{"__type__", "test.Everything"}, {"_frame", ref(frame)}}}}}}}};
  // The order differs from the configuration and is also used by index: 0 scene, 1 frame, 2
  // texture, 3 image, 4 font, 5 tinted material. The frame stands before its texture and the
  // texture before its image, so a loader that made assets strictly in list order would not find
  // what an entry refers to.
  b.main_pack = {
      {"format", "orvanta.pack"}, {"version", 1}, {"bundle", "main"},
      {"assets",
       {{{"uuid", kScene}, {"type", "cc.SceneAsset"}, {"name", "Test"}, {"data", scene}},
        {{"uuid", frame}, {"type", "cc.SpriteFrame"}, {"name", "wall"},
         {"data", {{"texture", ref(texture)}, {"rect", {0, 0, 2, 1}}, {"originalSize", {2, 2}}}}},
        {{"uuid", texture}, {"type", "cc.Texture2D"}, {"name", "wall"},
         {"data", {{"image", ref(kImage)}, {"wrap", "repeat"}, {"filter", "linear"}}}},
        {{"uuid", kImage}, {"type", "cc.ImageAsset"}, {"name", "wall"}, {"data", {{"width", 2}, {"height", 2}}}},
        {{"uuid", kFont}, {"type", "cc.TTFFont"}, {"name", "smilesans_mini"}, {"data", {{"family", "smilesans_mini"}}}},
        {{"uuid", kTinted}, {"type", "cc.Material"}, {"name", "tinted"},
         {"data", {{"effect", ref(kEffect)}, {"defines", {{"TWO_COLORED", true}}}}}}}}};
  return b;
}

class AssetLibraryTest : public ::testing::Test {
 protected:
  // The UI classes go straight into the registry, but test.Everything goes only into the
  // catalogue. It becomes usable in a scene when a test calls make_known(), which is what lets a
  // test observe the state before that.
  AssetLibraryTest() {
    engine::register_ui_classes(classes);
    catalogue.add("test.Everything", [](engine::ClassRegistry& c) { engine::testing::Everything::register_class(c); });
  }

  // Loads one bundle; the first failing step's error, or "".
  std::string load(const std::string& name, const ordered_json& config, const ordered_json& pack, bool natives = true,
                   int image_width = 2) {
    auto c = owned->add_bundle(name, config.dump());
    if (!c) return c.message();
    // The pack goes in before the image and font here; a pack that is refused ends the load at
    // this point, so the native files are never handed over.
    if (Status s = owned->add_pack(name, pack.dump()); !s) return s.message();
    // Only main's configuration names native files, so `natives` and `image_width` have no effect
    // when internal is loaded.
    if (natives && name == "main") {
      // The height is fixed at 2 and every byte is 200. The buffer follows the width, 2 × 2 × 4 =
      // 16 bytes or 4 × 2 × 4 = 32, so a width of 4 is a well-formed image that merely disagrees
      // with the pack.
      if (Status s = owned->add_image(name, kImage, image_width, 2, std::vector<std::uint8_t>(image_width * 2 * 4, 200)); !s)
        return s.message();
      if (Status s = owned->add_font(name, kFont, "smilesans_mini"); !s) return s.message();
    }
    if (Status s = owned->finish_bundle(name); !s) return s.message();
    return "";
  }

  engine::ClassRegistry classes;
  BundleClassCatalogue catalogue;
  // Without a Device the textures have no GPU handle, but their description, image and frames are
  // still made and can be checked.
  std::unique_ptr<AssetLibrary> owned = std::make_unique<AssetLibrary>(nullptr);
  // GoogleTest constructs the fixture anew for each test, so a change to these values cannot leak
  // into another test.
  Bundles b = make_bundles();
};

TEST_F(AssetLibraryTest, LoadsBothBundlesAndResolvesTheScene) {
  ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
  ASSERT_EQ(load("main", b.main_config, b.main_pack), "");

  auto frame = owned->find_as<SpriteFrameAsset>(kImage + "@f9941");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->texture().desc().wrap, render::Wrap::Repeat);
  // The top row of a 2 × 2 image: v from 0.5 to 1 (v = 0 is the bottom row).
  EXPECT_EQ(frame->uv_min(), glm::vec2(0.0f, 0.5f));
  EXPECT_EQ(frame->uv_max(), glm::vec2(1.0f, 1.0f));
  EXPECT_EQ(owned->find_as<FontAsset>(kFont)->family(), "smilesans_mini");
  auto tinted = owned->find_as<MaterialAsset>(kTinted);
  ASSERT_NE(tinted, nullptr);
  EXPECT_TRUE(*tinted->material().macro("TWO_COLORED"));
  EXPECT_TRUE(*owned->find_as<MaterialAsset>(kMaterial)->material().macro("USE_LOCAL"));

  // Has to come before load_scene(): the scene names test.Everything, and reading it with an
  // unknown class id fails.
  ASSERT_TRUE(catalogue.make_known("main", {"test.Everything"}, classes).ok());
  auto scene = owned->load_scene(kSceneUrl, classes);
  ASSERT_TRUE(scene.ok()) << scene.message();
  auto* everything = (*scene)->find("area")->get_component<engine::testing::Everything>();
  ASSERT_NE(everything, nullptr);
  // Compares addresses: the scene's reference must lead to the very asset that find_as() returns,
  // not to an equal copy.
  EXPECT_EQ(everything->frame.as<SpriteFrameAsset>(), frame.get());
}

TEST_F(AssetLibraryTest, AClassIsUnknownUntilItsBundleMakesItKnown) {
  ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
  ASSERT_EQ(load("main", b.main_config, b.main_pack), "");
  // Both bundles finished without complaint, so class ids are looked up when the scene is read and
  // not when its bundle is loaded.
  auto before = owned->load_scene(kSceneUrl, classes);
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.message(), "scene \"db://assets/Test.scene\": Test: area: unknown class id \"test.Everything\"");

  // The first id is in the catalogue and the second is not. The whole list is refused, so the good
  // id ahead of the bad one must not have been registered either.
  Status unknown = catalogue.make_known("main", {"test.Everything", "3f8b2gb2MdDmLKfS4MVBLC+"}, classes);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.message(), "bundle main: class id \"3f8b2gb2MdDmLKfS4MVBLC+\" is not compiled into the engine");
  EXPECT_EQ(classes.find("test.Everything"), nullptr) << "a failing list registers nothing";
}

TEST_F(AssetLibraryTest, ReferencesResolveOnlyToTheExpectedType) {
  ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
  ASSERT_EQ(load("main", b.main_config, b.main_pack), "");
  // The first id exists but has another type than the one asked for; the second exists nowhere, so
  // its expected type is left empty. Both messages are bare, without bundle or id.
  const struct {
    std::string id, type, error;
  } cases[] = {
      {kImage + "@6c48a", "cc.SpriteFrame", "is a cc.Texture2D"},
      {"99999999-9999-4999-8999-999999999999", "", "not in any loaded bundle"},
  };
  for (const auto& c : cases) {
    auto r = owned->resolve(engine::parse_asset_ref(c.id), c.type);
    ASSERT_FALSE(r.ok()) << c.id;
    EXPECT_EQ(r.message(), c.error);
  }
  // The positive counterpart: the same call succeeds once the id is loaded and its type matches.
  EXPECT_TRUE(owned->resolve(engine::parse_asset_ref(kEffect), "cc.EffectAsset").ok());
}

TEST_F(AssetLibraryTest, IncompleteOrInconsistentBundlesAreRefused) {
  const std::string m = "bundle main: ";
  auto pack_without_font = b.main_pack;
  // Entry 4 of the pack is the font. Its uuid stays in the configuration and its file is still
  // delivered, so only the pack is short of it.
  pack_without_font["assets"].erase(4);
  auto config_without_tinted = b.main_config;
  // Position 4 of the uuid list is the tinted material, which is not the same asset as entry 4 of
  // the pack.
  config_without_tinted["uuids"].erase(4);
  auto missing_effect = b.main_pack;
  missing_effect["assets"][5]["data"]["effect"] = ref("55555555-5555-4555-8555-555555555555");
  auto bad_rect = b.main_pack;
  // x = 1 plus width 2 ends at 3, one pixel beyond the 2-pixel width of the texture.
  bad_rect["assets"][1]["data"]["rect"] = {1, 0, 2, 1};
  auto bad_effect = b.internal_pack;
  // A damaged effect alone would be tolerated, but internal's material is made from it, and that
  // is what makes finishing the bundle fail.
  bad_effect["assets"][0]["data"]["source"] = "effect broken\n";
  auto wrong_bundle = b.main_pack;
  wrong_bundle["bundle"] = "internal";

  const struct {
    std::string name;
    ordered_json config, pack;
    bool natives;
    int image_width;
    std::string error;
  } cases[] = {
      {"main", b.main_config, pack_without_font, true, 2, m + "asset \"" + kFont + "\": in config.json but not in the pack"},
      {"main", config_without_tinted, b.main_pack, true, 2,
       m + "asset \"" + kTinted + "\": in the pack but not in config.json"},
      {"main", b.main_config, b.main_pack, false, 2,
       m + "asset \"" + kImage + "\": its image \"native/27/" + kImage + ".png\" did not arrive"},
      {"main", b.main_config, missing_effect, true, 2,
       m + "asset \"" + kTinted + "\": its effect \"55555555-5555-4555-8555-555555555555\" is not a loaded cc.EffectAsset"},
      {"main", b.main_config, bad_rect, true, 2,
       m + "asset \"" + kImage + "@f9941\": rect [1, 0, 2, 1] is not inside the 2 × 2 texture"},
      {"main", b.main_config, wrong_bundle, true, 2,
       m + "import/0f/0fef9909a.json: bundle: the pack belongs to bundle \"internal\""},
      {"internal", b.internal_config, bad_effect, true, 2,
       "bundle internal: asset \"" + kMaterial + "\": its effect builtin-sprite is damaged"},
  };
  for (const auto& c : cases) {
    // A bundle that was refused part of the way must not influence the next case, so the library
    // is replaced.
    owned = std::make_unique<AssetLibrary>(nullptr);
    if (c.name == "main") {
      ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
    }
    // Comparing only the leading part still catches a load that succeeds: its "" is shorter than
    // the expected text and differs from it.
    const std::string error = load(c.name, c.config, c.pack, c.natives, c.image_width);
    // Effect parse messages continue with the parser's own text; compare their stable start.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.error;
    EXPECT_FALSE(owned->ready(c.name));
  }
}

// What the platform met while fetching one native file of main, and what the loader keeps.
TEST_F(AssetLibraryTest, ADamagedImageOrFontIsDoneWithoutAndNamed) {
  const std::string image_file = "bundle main: native/27/" + kImage + ".png: ";
  const std::string font_file = "bundle main: native/b1/" + kFont + "/smilesans_mini.ttf: ";
  const struct {
    std::string name;
    std::string failed_uuid, reason;  // reported instead of the file ("": delivered)
    int image_width;                  // of the pixels delivered
    std::string notice;
  } cases[] = {
      {"undecodable image", kImage, "the image cannot be decoded", 2,
       image_file + "the image cannot be decoded; it is drawn as the built-in white texture"},
      {"image of another size", "", "", 4,
       image_file + "the image is 4 × 2, the pack says 2 × 2; it is drawn as the built-in white texture"},
      {"font that is not one", kFont, "the font cannot be loaded: not a font.", 2,
       font_file + "the font cannot be loaded: not a font; its text is drawn with the default face"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owned = std::make_unique<AssetLibrary>(nullptr);
    ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
    // Also empties the list, so that the notices taken after main is finished belong to main
    // alone.
    EXPECT_TRUE(owned->take_notices().empty()) << "a sound bundle has nothing to say";
    ASSERT_TRUE(owned->add_bundle("main", b.main_config.dump()).ok());
    ASSERT_TRUE(owned->add_pack("main", b.main_pack.dump()).ok());
    // The failing file is not delivered as well as reported. In the case with an empty failed_uuid
    // both files are delivered, and the image's width of 4 is the only thing wrong.
    if (c.failed_uuid != kImage) {
      ASSERT_TRUE(owned->add_image("main", kImage, c.image_width, 2,
                                   std::vector<std::uint8_t>(c.image_width * 2 * 4, 200)).ok());
    }
    if (c.failed_uuid != kFont) {
      ASSERT_TRUE(owned->add_font("main", kFont, "smilesans_mini").ok());
    }
    if (!c.failed_uuid.empty()) {
      // The font's reason ends in a full stop, "not a font.", while the expected notice reads "not
      // a font; its text is drawn ...": the stop is dropped before the consequence is joined on.
      ASSERT_TRUE(owned->add_native_failure("main", c.failed_uuid, c.reason).ok());
    }
    Status finished = owned->finish_bundle("main");
    ASSERT_TRUE(finished.ok()) << finished.message();
    EXPECT_EQ(owned->take_notices(), std::vector<std::string>{c.notice});
    EXPECT_TRUE(owned->take_notices().empty()) << "each notice is handed over once";

    // The stand-ins keep the pack's shape: the frame is cut from an image of the pack's size.
    auto frame = owned->find_as<SpriteFrameAsset>(kImage + "@f9941");
    ASSERT_NE(frame, nullptr);
    const ImageAsset& image = frame->texture().image();
    // True for the first two cases, including the one with an empty failed_uuid, where the size
    // mismatch damages the image; false only for the font case.
    const bool image_damaged = c.failed_uuid != kFont;
    EXPECT_EQ(image.damaged(), image_damaged);
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(owned->find_as<FontAsset>(kFont)->family(), image_damaged ? "smilesans_mini" : "");
    // The registry outlives the library of each case, so from the second case on this asks for a
    // class that is already known, and that has to succeed too.
    ASSERT_TRUE(catalogue.make_known("main", {"test.Everything"}, classes).ok());
    auto scene = owned->load_scene(kSceneUrl, classes);
    EXPECT_TRUE(scene.ok()) << scene.message();
  }
}

TEST_F(AssetLibraryTest, ADamagedEffectIsKeptWithoutItsEffect) {
  // Takes both values by copy, so the fixture's bundles stay as they were. The id goes into
  // configuration and pack alike, since a mismatch between the two would be refused for another
  // reason.
  auto with_effect = [&](ordered_json config, ordered_json pack) {
    const std::string id = "66666666-6666-4666-8666-666666666666";
    config["uuids"].push_back(id);
    pack["assets"].push_back({{"uuid", id}, {"type", "cc.EffectAsset"}, {"name", "../Orvanta/light-receiver"},
                              {"data", {{"file", "light-receiver.effect"}, {"source", "@shader cut"}}}});
    return std::pair{config, pack};
  };
  ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
  const auto [config, pack] = with_effect(b.main_config, b.main_pack);
  // The load succeeds because no material in main is made from the broken effect.
  ASSERT_EQ(load("main", config, pack), "");
  const std::vector<std::string> notices = owned->take_notices();
  ASSERT_EQ(notices.size(), 1u);
  // The "1" is the line within the effect source, which here is a single line. The parser's own
  // wording follows and is left unchecked.
  const std::string start = "bundle main: asset \"66666666-6666-4666-8666-666666666666\": light-receiver.effect:1: ";
  EXPECT_EQ(notices[0].substr(0, start.size()), start) << notices[0];
  auto effect = owned->find_as<EffectAsset>("66666666-6666-4666-8666-666666666666");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->effect(), nullptr);
  // The asset keeps the same text as the notice, only without the bundle and asset id in front.
  EXPECT_EQ("bundle main: asset \"66666666-6666-4666-8666-666666666666\": " + effect->error(), notices[0]);
}

// A tile map in main, its one tileset drawn from the wall's frame (2 × 1 pixels): read when the
// bundle finishes, or, when its file is missing or damaged, kept without a map and named.
TEST_F(AssetLibraryTest, ATileMapIsReadWithItsFramesOrDoneWithoutAndNamed) {
  const std::string id = "77777777-7777-4777-8777-777777777777";
  const std::string file = "native/77/" + id + "/m.tmx";
  auto map_text = [](const std::string& image, const std::string& cells) {
    return "<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"1\" tileheight=\"1\">\n"
           "<tileset firstgid=\"1\" name=\"wall\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"2\" columns=\"2\">" +
           image + "</tileset>\n<layer name=\"ground\" width=\"2\" height=\"1\">\n<data encoding=\"csv\">" + cells +
           "</data></layer>\n</map>\n";
  };
  // 2 × 1 is the size of the frame's rectangle, not of the 2 × 2 image it is cut from; the map's
  // image is measured against the frame.
  const std::string wall = "<image source=\"wall.png\" width=\"2\" height=\"1\"/>";
  auto config = b.main_config;
  config["uuids"].push_back(id);
  // The uuid list alone is not enough: the native entry is what allows add_text() or
  // add_native_failure() for this id, and its path appears in the notices.
  config["native"].push_back({{"uuid", id}, {"file", file}});
  auto pack = b.main_pack;
  pack["assets"].push_back({{"uuid", id}, {"type", "cc.TiledMapAsset"}, {"name", "map"},
                            {"data", {{"images", {{{"source", "wall.png"}, {"frame", loader::ref(kImage + "@f9941")}}}}}}});
  // Bundle internal loaded, then main's configuration, pack, image and font: all but the map.
  auto start_main = [&](const ordered_json& main_pack) {
    owned = std::make_unique<AssetLibrary>(nullptr);
    ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
    ASSERT_TRUE(owned->add_bundle("main", config.dump()).ok());
    ASSERT_TRUE(owned->add_pack("main", main_pack.dump()).ok());
    ASSERT_TRUE(owned->add_image("main", kImage, 2, 2, std::vector<std::uint8_t>(16, 200)).ok());
    ASSERT_TRUE(owned->add_font("main", kFont, "smilesans_mini").ok());
  };
  const std::string where = "bundle main: " + file;
  const std::string not_drawn = "; the tile map is not drawn";
  const struct {
    std::string name;
    std::string text;    // delivered, unless `failure` is set
    std::string failure;  // the platform's reason for not delivering it
    std::string notice;   // "": none, the map is read
  } cases[] = {
      {"sound", map_text(wall, "1,2"), "", ""},
      {"missing", "", "HTTP 404", where + ": HTTP 404" + not_drawn},
      {"cells cut short", map_text(wall, "1"), "",
       where + ":4: layer 'ground': the data holds 1 cells; the layer has 2 (2 × 1)" + not_drawn},
      {"an image the pack does not bind", map_text("<image source=\"rocks.png\" width=\"2\" height=\"1\"/>", "1,2"), "",
       where + ": tileset 'wall': image 'rocks.png' is bound to no sprite frame" + not_drawn},
      {"an image of another size", map_text("<image source=\"wall.png\" width=\"4\" height=\"1\"/>", "1,2"), "",
       where + ": tileset 'wall': image 'wall.png' is 4 × 1 in the map, its frame 2 × 1" + not_drawn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_main(pack);
    // Reports the map either as delivered text or as a failure, never both, according to whether
    // the case gives a reason.
    ASSERT_TRUE((c.failure.empty() ? owned->add_text("main", id, c.text) : owned->add_native_failure("main", id, c.failure)).ok());
    Status finished = owned->finish_bundle("main");
    ASSERT_TRUE(finished.ok()) << finished.message();
    EXPECT_EQ(owned->take_notices(), c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
    auto map = owned->find_as<TiledMapAsset>(id);
    ASSERT_NE(map, nullptr);
    if (c.notice.empty()) {
      ASSERT_NE(map->map(), nullptr);
      EXPECT_EQ(map->map()->tilesets.at(0).name, "wall");
      // The lookup key is the image source as written in the map, and the result is the bundle's
      // own frame object.
      EXPECT_EQ(map->frame_for("wall.png"), owned->find_as<SpriteFrameAsset>(kImage + "@f9941").get());
      EXPECT_EQ(map->text(), c.text);
    } else {
      EXPECT_EQ(map->map(), nullptr);
      // The asset's error already names the file; the notice adds the bundle in front and the
      // consequence behind.
      EXPECT_EQ("bundle main: " + map->error() + not_drawn, c.notice);
    }
  }

  // What the pack itself gets wrong stays an error of the bundle, as with every other asset; so
  // does a plain text file that does not arrive.
  auto unbound = pack;
  // The texture's id is loaded but is not a sprite frame, so the binding fails on its type and not
  // for want of an asset.
  unbound["assets"].back()["data"]["images"][0]["frame"] = loader::ref(kImage + "@6c48a");
  start_main(unbound);
  ASSERT_TRUE(owned->add_text("main", id, map_text(wall, "1,2")).ok());
  EXPECT_EQ(owned->finish_bundle("main").message(), "bundle main: asset \"" + id + "\": images[0].frame: \"" + kImage +
                                                        "@6c48a\" is not a loaded cc.SpriteFrame");

  auto text_pack = b.main_pack;
  // Uses the same uuid and the same .tmx path as before; only the type in the pack differs, and
  // that type decides whether a failed file is tolerated.
  text_pack["assets"].push_back({{"uuid", id}, {"type", "cc.TextAsset"}, {"name", "notes"}, {"data", ordered_json::object()}});
  start_main(text_pack);
  // The report itself is accepted, because the configuration names the file. The error comes out
  // of finish_bundle(), without the tail about the map not being drawn.
  ASSERT_TRUE(owned->add_native_failure("main", id, "HTTP 404").ok());
  EXPECT_EQ(owned->finish_bundle("main").message(), where + ": HTTP 404");
}

TEST_F(AssetLibraryTest, ANativeFailureOutsideTheConfigurationIsAnError) {
  ASSERT_EQ(load("internal", b.internal_config, b.internal_pack), "");
  ASSERT_TRUE(owned->add_bundle("main", b.main_config.dump()).ok());
  // The scene's uuid is listed in the configuration but has no native entry. No pack has been
  // added yet, so the refusal rests on the configuration alone.
  const Status unknown = owned->add_native_failure("main", kScene, "cannot load it");
  EXPECT_EQ(unknown.message(), "bundle main: asset \"" + kScene + "\": the configuration names no native file of this uuid");
  EXPECT_TRUE(owned->take_notices().empty());
}

}  // namespace
}  // namespace orvanta::loader
