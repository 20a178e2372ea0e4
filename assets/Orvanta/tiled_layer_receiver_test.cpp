// A tile layer of two tilesets as a receiver, in both shader forms: its normal map is used for the
// tileset whose texture has its size (else the layer's first), the other tileset draws with a
// second instance that holds the same lights with useNormalMap 0, and with normal maps off (or
// a layer of one tileset) everything draws with the receiver's own instance. A large layer drawn
// in pieces shows the pixels of the layer drawn whole.
#include "assets/Orvanta/tiled_layer_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/testing/piece_lights.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/tiled_layer.h"
#include "engine/renderers/tiled_map.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {
namespace {

// Tileset "wide" (gid 1) in a 16 × 8 texture, tileset "square" (gid 2) in an 8 × 8 one; the layer
// uses both, or only "wide".
std::string map_text(const std::string& cells) {
  return "<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">\n"
         "<tileset firstgid=\"1\" name=\"wide\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" columns=\"2\"><image source=\"wide.png\" width=\"16\" height=\"8\"/></tileset>\n"
         "<tileset firstgid=\"3\" name=\"square\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\"><image source=\"square.png\" width=\"8\" height=\"8\"/></tileset>\n"
         "<layer name=\"barrier\" width=\"2\" height=\"1\"><data encoding=\"csv\">" + cells + "</data></layer>\n</map>\n";
}

class TiledLayerReceiverTest : public render::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ifstream in(ORVANTA_RECEIVER_EFFECT_FILE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    effect_ = parse(text.str(), "light-receiver.effect");
    ASSERT_NE(effect_, nullptr);
    wide_ = frame(16, 8);
    square_ = frame(8, 8);
    auto renderer = engine::SceneRenderer::create(device(), nullptr);
    ASSERT_TRUE(renderer.ok()) << renderer.message();
    renderer_ = std::move(*renderer);
    director_ = std::make_unique<engine::Director>();
    renderer_->install(*director_, nullptr);
  }
  void TearDown() override {
    director_.reset();
    renderer_.reset();
    for (render::TextureHandle t : textures_) device().destroy(t);
    GpuTest::TearDown();
  }

  // A frame over a whole w × h texture of its own: white, or patterned.
  std::shared_ptr<loader::SpriteFrameAsset> frame(int w, int h, bool patterned = false) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    if (patterned)
      for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i * 37) % 256);
    auto handle = device().create_texture(render::TextureDesc{w, h}, rgba);
    EXPECT_TRUE(handle.ok()) << handle.message();
    textures_.push_back(*handle);
    auto image = std::make_shared<loader::ImageAsset>(w, h, std::move(rgba));
    auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{w, h}, *handle);
    return std::make_shared<loader::SpriteFrameAsset>(texture, loader::SpriteFrameAsset::Rect{0, 0, w, h}, glm::vec2(w, h));
  }

  // The map's layer as a receiver with a normal map of normal_w × normal_h pixels, under one
  // point light.
  void build(const std::string& cells, int normal_w, int normal_h) {
    auto scene = std::make_unique<engine::Scene>("test");
    engine::Node& root = scene->root();
    engine::Node& cam = root.create_child("Camera");
    cam.set_position({8, 4, 0});
    auto& camera = cam.add_component<engine::Camera>();
    camera.set_ortho_height(4);
    camera.set_target(make_target(16, 8));
    engine::Node& map_node = root.create_child("TiledMap");
    map_node.set_position({8, 4, 0});
    auto& map = map_node.add_component<engine::TiledMap>();
    engine::AssetRef ref;
    ref.uuid = "77777777-7777-4777-8777-777777777777";
    ref.asset = loader::read_tiled_map_asset("map", map_text(cells), "t.tmx", {{"wide.png", wide_}, {"square.png", square_}});
    map.set_tmx_file(ref);
    engine::Node& layer = map_node.create_child("barrier");
    receiver_ = &layer.add_component<LightReceiver>();
    receiver_->set_normal_map_on_off(true);
    engine::AssetRef normal;
    normal.uuid = "88888888-8888-4888-8888-888888888888";
    normal.asset = std::make_shared<loader::TextureAsset>(
        std::make_shared<loader::ImageAsset>(normal_w, normal_h, std::vector<std::uint8_t>()),
        render::TextureDesc{normal_w, normal_h}, device().white_texture());
    receiver_->set_normal_map(normal);
    root.create_child("light").add_component<LightSource>().set_outer_radius(20);
    system_ = &root.create_child("Lighting2DSystem").add_component<LightingSystem>();
    system_->set_receiver_effect(effect_);
    director_->run_scene(std::move(scene));
  }

  // The material the tiles of `frame`'s texture were drawn with in the last frame.
  render::MaterialInstance* material_of(const loader::SpriteFrameAsset& frame) const {
    for (const auto& e : renderer_->items().entries())
      if (e.item.texture == frame.texture().handle()) return e.item.material;
    return nullptr;
  }
  static float value(const render::MaterialInstance* m, const char* name) {
    auto v = m->get_floats(name);
    EXPECT_TRUE(v.ok()) << v.message();
    return v ? v->at(0) : -1;
  }

  std::shared_ptr<const render::Effect> effect_;
  std::shared_ptr<loader::SpriteFrameAsset> wide_, square_;
  std::vector<render::TextureHandle> textures_;
  std::unique_ptr<engine::SceneRenderer> renderer_;
  std::unique_ptr<engine::Director> director_;
  LightReceiver* receiver_ = nullptr;
  LightingSystem* system_ = nullptr;
  render::RenderTargetHandle target_;
};

TEST_P(TiledLayerReceiverTest, TheNormalMapBelongsToTheTilesetOfItsSizeAndTheOtherIsShadedFlat) {
  const struct {
    const char* name;
    std::string cells;
    int normal_w, normal_h;
    bool normal_maps;       // the global switch
    bool wide_has_relief;   // drawn with the receiver's instance and useNormalMap 1
    bool square_has_relief;
  } cases[] = {
      {"the square tileset's size", "1,3", 8, 8, true, false, true},
      {"the wide tileset's size", "1,3", 16, 8, true, true, false},
      {"no tileset's size: the first the layer uses", "3,1", 4, 4, true, true, false},
      {"normal maps off: one instance, flat", "1,3", 8, 8, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.cells, c.normal_w, c.normal_h);
    system_->set_normal_maps_on(c.normal_maps);
    director_->tick(1 / 60.0f);
    ASSERT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    ASSERT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
    render::MaterialInstance* lit = receiver_->instance().get();
    render::MaterialInstance* wide = material_of(*wide_);
    render::MaterialInstance* square = material_of(*square_);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(wide == lit, c.wide_has_relief || !c.normal_maps);
    EXPECT_EQ(square == lit, c.square_has_relief || !c.normal_maps);
    EXPECT_EQ(value(wide, "useNormalMap"), c.wide_has_relief ? 1.0f : 0.0f);
    EXPECT_EQ(value(square, "useNormalMap"), c.square_has_relief ? 1.0f : 0.0f);
    // The flat instance lights its tiles with the same lights.
    EXPECT_EQ(value(wide, "lightCount"), 1.0f);
    EXPECT_EQ(value(square, "lightCount"), 1.0f);
    EXPECT_EQ(*wide->get_floats("lightPositionsArr[0]"), *square->get_floats("lightPositionsArr[0]"));
  }
}

TEST_P(TiledLayerReceiverTest, ALayerOfOneTilesetDrawsWithTheReceiversInstanceAlone) {
  build("1,2", 8, 8);  // both cells from "wide", whose size the normal map does not have
  director_->tick(1 / 60.0f);
  ASSERT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
  ASSERT_EQ(renderer_->items().size(), 1u);
  EXPECT_EQ(material_of(*wide_), receiver_->instance().get());
  EXPECT_EQ(value(material_of(*wide_), "useNormalMap"), 1.0f);
}

// A 64 × 64 layer of 8-unit tiles from a patterned 16 × 8 tileset, some flipped or turned, under a
// point light near a corner and a circle light, drawn whole and then in pieces of 12 units (cut
// lines inside the tiles): the same pixels, and the pieces hold only the lights that reach them.
TEST_P(TiledLayerReceiverTest, ALargeLayerDrawnInPiecesShowsTheSamePixels) {
  const auto patterned = frame(16, 8, true);
  std::string cells;
  for (int i = 0; i < 64; ++i) {
    // Plain, flipped horizontally, vertically, and turned (diagonal flip), in turn.
    static constexpr std::uint32_t kFlips[] = {0, 0x80000000u, 0x40000000u, 0x20000000u};
    cells += (i ? "," : "") + std::to_string((1 + i % 2) | kFlips[(i / 3) % 4]);
  }
  const std::string tmx =
      "<map version=\"1.0\" orientation=\"orthogonal\" width=\"8\" height=\"8\" tilewidth=\"8\" tileheight=\"8\">\n"
      "<tileset firstgid=\"1\" name=\"wide\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" columns=\"2\"><image source=\"wide.png\" width=\"16\" height=\"8\"/></tileset>\n"
      "<layer name=\"floor\" width=\"8\" height=\"8\"><data encoding=\"csv\">" + cells + "</data></layer>\n</map>\n";
  const auto draw = [&](float piece_size) {
    auto scene = std::make_unique<engine::Scene>("test");
    engine::Node& root = scene->root();
    engine::Node& cam = root.create_child("Camera");
    cam.set_position({32, 32, 0});
    auto& camera = cam.add_component<engine::Camera>();
    camera.set_ortho_height(32);
    camera.set_clear_color({0, 0, 0, 255});
    target_ = make_target(64, 64);
    camera.set_target(target_);
    engine::Node& map_node = root.create_child("TiledMap");
    map_node.set_position({32, 32, 0});
    engine::AssetRef ref;
    ref.uuid = "77777777-7777-4777-8777-777777777778";
    ref.asset = loader::read_tiled_map_asset("map", tmx, "t.tmx", {{"wide.png", patterned}});
    map_node.add_component<engine::TiledMap>().set_tmx_file(ref);
    receiver_ = &map_node.create_child("floor").add_component<LightReceiver>();
    testing::add_piece_test_lights(root);
    system_ = &root.create_child("Lighting2DSystem").add_component<LightingSystem>();
    system_->set_receiver_effect(effect_);
    if (!glsl300()) system_->set_selection_limits({kMaxLights, kMaxCustomPolygonsGles2});
    system_->set_piece_size(piece_size);
    director_->run_scene(std::move(scene));
    director_->tick(1 / 60.0f);
    EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    EXPECT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
    auto pixels = device().read_pixels(target_, {0, 0, 64, 64});
    EXPECT_TRUE(pixels.ok()) << pixels.message();
    return pixels ? pixels->data : std::vector<std::uint8_t>{};
  };
  const std::vector<std::uint8_t> whole = draw(0);
  EXPECT_TRUE(receiver_->piece_instances().empty());
  EXPECT_EQ(renderer_->items().size(), 1u);
  const std::vector<std::uint8_t> pieces = draw(12);
  EXPECT_LE(render::testing::largest_difference(whole, pieces), 1);

  // 7 × 7 pieces (cuts every 12 units from the layer's corner at world 0, and where the corner
  // light's reach box ends, x 25.5 and y 27; the circle light's edges fall on the grid or past
  // the layer), bottom row first; the pieces of one light list joined, one item each.
  const auto& instances = receiver_->piece_instances();
  const engine::MaterialPieces& cut = receiver_->node().get_component<engine::TiledLayer>()->material_pieces();
  ASSERT_EQ(instances.size(), 49u);
  EXPECT_TRUE(cut.join);
  EXPECT_LT(cut.rects.size(), 49u);
  EXPECT_EQ(renderer_->items().size(), cut.rects.size());
  const auto count = [&](float x, float y) {
    return (*instances[testing::piece_cell_at(cut, {x - 32, y - 32})]->get_floats("lightCount"))[0];
  };
  EXPECT_EQ(count(2, 2), 1) << "the bottom-left piece: the corner light alone";
  EXPECT_EQ(count(62, 2), 0) << "the bottom-right piece: no light reaches it";
  EXPECT_EQ(count(50, 50), 1) << "the piece around the circle light: that light alone";
}

INSTANTIATE_FOR_BOTH_FORMS(TiledLayerReceiverTest);

}  // namespace
}  // namespace orvanta::lighting
