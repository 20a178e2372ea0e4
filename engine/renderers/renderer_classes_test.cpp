// The stored form of cc.Camera, cc.Sprite, cc.Label and sp.Skeleton: a scene written the way the
// demonstration's scene stores them loads into the components' values, behaves as stored once it
// runs (RAW takes the frame's size), writes back the same, and refuses the modes we do not draw;
// and the stored fields of the tile map's classes.
#include "engine/renderers/renderer_classes.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene_format.h"
#include "engine/loader/assets.h"
#include "engine/loader/skeleton_data_asset.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/label.h"
#include "engine/renderers/skeleton_renderer.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

// Stands in for an asset store: a fixed map from reference text to a ready-made asset, so scenes
// load without files. load() hands it to load_scene(), and the errors it returns end up as the
// tail of the load messages checked in the last test.
class Assets : public AssetResolver {
 public:
  Assets() {
    auto image = std::make_shared<loader::ImageAsset>(1024, 1024, std::vector<std::uint8_t>());
    // The image has no pixel bytes and the texture a default handle. That is enough here because
    // the tests read rects, sizes and names and draw nothing.
    auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{1024, 1024}, render::TextureHandle{});
    using Frame = loader::SpriteFrameAsset;
    // The key is the reference's whole text, with the part after the @, so it must match the
    // "__uuid__" strings of kScene character by character.
    assets_["c346e573-c813-45c0-a309-f032a41b00ec@f9941"] =
        std::make_shared<Frame>(texture, Frame::Rect{0, 0, 619, 642}, glm::vec2(619, 642));
    assets_["27ca57f5-66b3-47c3-8f99-95ef1152f110@f9941"] =
        std::make_shared<Frame>(texture, Frame::Rect{0, 0, 512, 512}, glm::vec2(512, 512));
    assets_["b1c59c78-7d40-4fae-ad60-e71d23e89bee"] = std::make_shared<loader::FontAsset>("smilesans_mini");
    // A skeleton kept without its files: the stored form does not need them.
    assets_["b210444c-9516-463d-b2b3-1ca80ac8f8db"] = std::make_shared<loader::SkeletonDataAsset>("raptorhalf", "");
  }
  // Looks the reference up first and compares types second. An empty expected_type accepts
  // whatever is found; otherwise a mismatch answers with the type that was found, so a font asked
  // for as a sprite frame gives "is a cc.TTFFont".
  Result<std::shared_ptr<Asset>> resolve(const AssetRef& ref, std::string_view expected_type) override {
    auto it = assets_.find(ref.text());
    if (it == assets_.end()) return Error{"not in this test"};
    if (!expected_type.empty() && it->second->type() != expected_type) {
      return Error{"is a " + std::string(it->second->type())};
    }
    return it->second;
  }

 private:
  std::map<std::string, std::shared_ptr<Asset>> assets_;
};

// The round-trip test compares this text with what save_scene() writes, so it must hold exactly
// the fields the saver stores. A field added here with a value the saver leaves out breaks that
// test even though loading still works.
const char* kScene = R"({
  "format": "orvanta.scene", "version": 1, "name": "renderers",
  "nodes": [
    {"name": "CameraGame", "position": [600, 450, 0], "components": [
      {"__type__": "cc.Camera", "_priority": 1, "_color": [0, 0, 0, 255], "_visibility": 1374683136}]},
    {"name": "Camera-2DUI", "layer": 33554432, "components": [
      {"__type__": "cc.Camera", "_priority": 2, "_color": [255, 255, 255, 255], "_clearFlags": 0,
       "_visibility": 33554432}]},
    {"name": "area", "components": [
      {"__type__": "cc.UITransform", "_contentSize": [1280, 900]},
      {"__type__": "cc.Sprite", "_spriteFrame": {"__uuid__": "27ca57f5-66b3-47c3-8f99-95ef1152f110@f9941"},
       "_type": 2, "_sizeMode": 0}]},
    {"name": "gecko", "components": [
      {"__type__": "cc.UITransform"},
      {"__type__": "cc.Sprite", "_spriteFrame": {"__uuid__": "c346e573-c813-45c0-a309-f032a41b00ec@f9941"},
       "_sizeMode": 2, "_isTrimmedMode": false}]},
    {"name": "la-001", "components": [
      {"__type__": "cc.UITransform"},
      {"__type__": "cc.Label", "_color": [71, 190, 66, 255], "_string": "Orvanta", "_fontSize": 90,
       "_lineHeight": 100, "_enableWrapText": false, "_font": {"__uuid__": "b1c59c78-7d40-4fae-ad60-e71d23e89bee"},
       "_isSystemFontUsed": false, "_enableOutline": true, "_outlineColor": [8, 0, 0, 77], "_outlineWidth": 4}]},
    {"name": "la", "components": [
      {"__type__": "cc.UITransform", "_contentSize": [162.271, 32]},
      {"__type__": "cc.Label", "_color": [244, 255, 184, 255], "_string": "2D光照开启/关闭", "_horizontalAlign": 0,
       "_fontSize": 20, "_lineHeight": 20, "_overflow": 2, "_enableWrapText": false}]},
    {"name": "spine角色", "components": [
      {"__type__": "cc.UITransform", "_contentSize": [1223.73, 1056.91], "_anchorPoint": [0.658372, 0.071037]},
      {"__type__": "sp.Skeleton", "_skeletonData": {"__uuid__": "b210444c-9516-463d-b2b3-1ca80ac8f8db"},
       "defaultSkin": "default", "defaultAnimation": "walk", "_premultipliedAlpha": false,
       "_socketPaths": ["root/hip/torso1/torso2/neck/head"], "_socketTargets": [{"__node__": "spine角色/障碍物-004"}]}],
     "children": [{"name": "障碍物-004"}]}
  ]
})";

// Registers both groups of classes because the scene stores cc.UITransform beside its sprites,
// labels and skeleton, and that class comes from the UI set. gtest builds a new fixture for each
// test, so no test sees another's registry.
class RendererClasses : public ::testing::Test {
 protected:
  RendererClasses() {
    register_ui_classes(classes_);
    register_renderer_classes(classes_);
  }
  Result<std::unique_ptr<Scene>> load(std::string_view text) { return load_scene(text, classes_, &assets_); }

  ClassRegistry classes_;
  Assets assets_;
};

// The tile map's classes store what the scene stores of them, in that order: the map its asset
// and switches (culling on unless stored off), a layer the fields of every renderer, an object
// group nothing (its content comes from the map).
TEST_F(RendererClasses, TheTileMapClassesStoreTheirFieldsInOrder) {
  // Each row gives a class id and its complete field list. The vectors are compared whole, so a
  // missing, extra or reordered field fails; cc.TiledObjectGroup has to come out empty.
  const struct {
    const char* class_id;
    std::vector<std::string> fields;
  } expected[] = {{"cc.TiledMap", {"_tmxFile", "_enableCulling", "cleanupImageCache"}},
                  {"cc.TiledLayer", {"_customMaterial", "_color"}},
                  {"cc.TiledObjectGroup", {}}};
  for (const auto& e : expected) {
    const ClassInfo* info = classes_.find(e.class_id);
    // Has to be an ASSERT: the lines below follow the pointer, and an unregistered class gives
    // null.
    ASSERT_NE(info, nullptr) << e.class_id;
    std::vector<std::string> names;
    for (const FieldInfo& f : info->fields) names.push_back(f.name);
    EXPECT_EQ(names, e.fields) << e.class_id;
  }
  // std::get throws when the default is held as another type, so this line checks that the default
  // is a bool as well as that it is true.
  EXPECT_EQ(std::get<bool>(classes_.find("cc.TiledMap")->field("_enableCulling")->default_value), true);
  EXPECT_EQ(classes_.find("cc.TiledMap")->field("_tmxFile")->target_type, "cc.TiledMapAsset");
}

// Covers values written in the text and values left out of it, since a field that is not stored
// has to come back as its class default.
TEST_F(RendererClasses, StoredValuesLoadIntoTheComponents) {
  auto scene = load(kScene);
  ASSERT_TRUE(scene.ok()) << scene.message();
  Scene& s = **scene;

  const Camera& game = *s.find("CameraGame")->get_component<Camera>();
  EXPECT_EQ(game.priority(), 1);
  EXPECT_EQ(game.ortho_height(), 450);  // the default: not stored
  EXPECT_EQ(game.near_plane(), 0);
  EXPECT_EQ(game.far_plane(), 2000);
  EXPECT_EQ(game.clear_flags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(game.clear_color(), (Color{0, 0, 0, 255}));
  EXPECT_EQ(game.visibility(), 1374683136u);
  EXPECT_EQ(s.find("Camera-2DUI")->get_component<Camera>()->clear_flags(), CameraClearFlags::DontClear);

  const Sprite& area = *s.find("area")->get_component<Sprite>();
  EXPECT_EQ(area.sprite_type(), SpriteType::Tiled);
  EXPECT_EQ(area.size_mode(), SpriteSizeMode::Custom);
  // Stops here if the reference did not resolve, because the next line reads through the frame.
  ASSERT_NE(area.sprite_frame(), nullptr);
  EXPECT_EQ(area.sprite_frame()->rect().width, 512);

  const Label& title = *s.find("la-001")->get_component<Label>();
  EXPECT_EQ(title.string(), "Orvanta");
  const TextStyle style = title.style();
  // The font name comes from the resolved FontAsset and the false from the stored
  // "_isSystemFontUsed". The "la" label further down stores neither field and gets {"Arial",
  // true}.
  EXPECT_EQ(style.font, (TextFont{"smilesans_mini", false}));
  EXPECT_EQ(style.size, 90);
  EXPECT_EQ(style.line_height, 100);
  // "la-001" stores no "_horizontalAlign", so Center is the default; "la" stores 0, which reads
  // back as Left.
  EXPECT_EQ(style.align, TextAlign::Center);
  EXPECT_EQ(style.color, (render::Rgba8{71, 190, 66, 255}));
  EXPECT_EQ(style.outline, (TextOutline{true, 4, {8, 0, 0, 77}}));

  const Label& switch_text = *s.find("la")->get_component<Label>();
  EXPECT_EQ(switch_text.overflow(), LabelOverflow::Shrink);
  EXPECT_EQ(switch_text.horizontal_align(), HorizontalTextAlignment::Left);
  EXPECT_EQ(switch_text.vertical_align(), VerticalTextAlignment::Center);
  EXPECT_EQ(switch_text.style().font, (TextFont{"Arial", true}));

  const SkeletonRenderer& raptor = *s.find("spine角色")->get_component<SkeletonRenderer>();
  ASSERT_NE(raptor.skeleton_data(), nullptr);
  EXPECT_EQ(raptor.skeleton_data()->name(), "raptorhalf");
  EXPECT_EQ(raptor.default_skin(), "default");
  EXPECT_EQ(raptor.default_animation(), "walk");
  EXPECT_FALSE(raptor.premultiplied_alpha());
  EXPECT_TRUE(raptor.loop()) << "the default: not stored";
  EXPECT_EQ(raptor.time_scale(), 1.0f);
  EXPECT_FALSE(raptor.enable_batch());
  ASSERT_EQ(raptor.sockets().size(), 1u);
  EXPECT_EQ(raptor.sockets()[0].path, "root/hip/torso1/torso2/neck/head");
  // The text names the target by its path from the scene root, and lists that child after the
  // component that refers to it. The loaded socket must point at the very node the tree holds.
  EXPECT_EQ(raptor.sockets()[0].target, s.find("spine角色/障碍物-004"));
}

TEST_F(RendererClasses, RawTakesTheFrameSizeWhenTheSceneRuns) {
  auto scene = load(kScene);
  ASSERT_TRUE(scene.ok()) << scene.message();
  // Both nodes are looked up before the scene is moved into the director. The move passes on the
  // unique_ptr and leaves the Scene where it is, so the pointers stay good while the local `scene`
  // no longer holds anything.
  Node* gecko = (*scene)->find("gecko");
  Node* area = (*scene)->find("area");
  Director director;
  director.run_scene(std::move(*scene));
  // "gecko" stores a UITransform without a size and "_sizeMode" 2, so 619 × 642 can only have come
  // from its sprite frame.
  EXPECT_EQ(gecko->get_component<UITransform>()->content_size(), (Size{619, 642}));
  EXPECT_EQ(area->get_component<UITransform>()->content_size(), (Size{1280, 900}));  // CUSTOM keeps it
}

// Loads and saves without running the scene, so sizes that are worked out at run time, such as
// that of "gecko", do not reach the saved text.
TEST_F(RendererClasses, ASavedSceneStoresTheSameFields) {
  auto scene = load(kScene);
  ASSERT_TRUE(scene.ok()) << scene.message();
  auto saved = save_scene(**scene, classes_);
  ASSERT_TRUE(saved.ok()) << saved.message();
  // Comparing parsed JSON ignores spacing and the order of keys in an object, but not the order in
  // arrays, so nodes and components must keep their places.
  EXPECT_EQ(nlohmann::json::parse(*saved), nlohmann::json::parse(kScene));
}

TEST_F(RendererClasses, ModesThatAreNotDrawnAreRefusedOnLoad) {
  struct Case {
    const char* component;
    const char* message;
  };
  // Messages are compared in full: scene name, node name, class and field, then the reason. The
  // last two cases point at the font's id, so their ending is the text that Assets::resolve()
  // returns for a type mismatch.
  const Case cases[] = {
      {R"({"__type__": "cc.Sprite", "_type": 1})",
       "renderers: bad: cc.Sprite._type: expected one of 0 (SIMPLE), 2 (TILED), got 1"},
      {R"({"__type__": "cc.Label", "_overflow": 1})",
       "renderers: bad: cc.Label._overflow: expected one of 0 (NONE), 2 (SHRINK), got 1"},
      {R"({"__type__": "cc.Camera", "_projection": 1})",
       "renderers: bad: cc.Camera._projection: expected one of 0 (ORTHO), got 1"},
      {R"({"__type__": "cc.Sprite", "_spriteFrame": {"__uuid__": "b1c59c78-7d40-4fae-ad60-e71d23e89bee"}})",
       R"(renderers: bad: cc.Sprite._spriteFrame: asset "b1c59c78-7d40-4fae-ad60-e71d23e89bee": is a cc.TTFFont)"},
      {R"({"__type__": "sp.Skeleton", "_skeletonData": {"__uuid__": "b1c59c78-7d40-4fae-ad60-e71d23e89bee"}})",
       R"(renderers: bad: sp.Skeleton._skeletonData: asset "b1c59c78-7d40-4fae-ad60-e71d23e89bee": is a cc.TTFFont)"},
  };
  for (const Case& c : cases) {
    // Wraps the component in the smallest scene that can hold it. The names "renderers" and "bad"
    // used here are the prefix each expected message starts with, so they must change together.
    const std::string text = std::string(R"({"format": "orvanta.scene", "version": 1, "name": "renderers",)") +
                             R"("nodes": [{"name": "bad", "components": [)" + c.component + "]}]}";
    auto scene = load(text);
    // message() below is wanted from a failed result, so the test stops if the scene loaded after
    // all.
    ASSERT_FALSE(scene.ok()) << c.component;
    EXPECT_EQ(scene.message(), c.message);
  }
}

}  // namespace
}  // namespace orvanta::engine
