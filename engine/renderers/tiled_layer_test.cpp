// The tile map components drawing through the SceneRenderer, in both shader forms: one item (and
// one draw) per tileset, flipped tiles showing the right image corners on screen, culling against
// the camera's view, the layer's opacity, tint, visibility and offsets reaching the vertices, a
// changed cell redrawn, and the map giving each of its layers a node of its name.
#include "engine/renderers/tiled_layer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/tiled_map.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

using Px = std::array<std::uint8_t, 4>;
constexpr Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255};

// Tileset "quad" (gid 1): one 8 × 8 tile whose quarters are red (top-left), green (top-right),
// blue (bottom-left) and white (bottom-right). Tileset "solid" (gid 2): one yellow tile.
std::string map_text(int width, int height, const std::string& cells, const std::string& layer_attributes = "") {
  const std::string w = std::to_string(width), h = std::to_string(height);
  return "<map version=\"1.0\" orientation=\"orthogonal\" width=\"" + w + "\" height=\"" + h +
         "\" tilewidth=\"8\" tileheight=\"8\">\n"
         "<tileset firstgid=\"1\" name=\"quad\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\"><image source=\"quad.png\" width=\"8\" height=\"8\"/></tileset>\n"
         "<tileset firstgid=\"2\" name=\"solid\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\"><image source=\"solid.png\" width=\"8\" height=\"8\"/></tileset>\n"
         "<layer name=\"l\" width=\"" + w + "\" height=\"" + h + "\"" + layer_attributes + "><data encoding=\"csv\">" +
         cells + "</data></layer>\n</map>\n";
}

class TiledLayerTest : public render::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    quad_ = frame(8, 8, [](int x, int y) { return y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite); });
    solid_ = frame(8, 8, [](int, int) { return kYellow; });
    auto renderer = SceneRenderer::create(device(), nullptr);
    ASSERT_TRUE(renderer.ok()) << renderer.message();
    renderer_ = std::move(*renderer);
    director_ = std::make_unique<Director>();
  }
  void TearDown() override {
    director_.reset();
    renderer_.reset();
    for (render::TextureHandle t : textures_) device().destroy(t);
    GpuTest::TearDown();
  }

  // A sprite frame over a whole w × h texture (nearest texels), pixel (x, y) from the top-left.
  template <typename Fn>
  std::shared_ptr<loader::SpriteFrameAsset> frame(int w, int h, Fn colour) {
    std::vector<std::uint8_t> rgba;
    for (int row = h - 1; row >= 0; --row)  // the Device takes the bottom row first
      for (int x = 0; x < w; ++x)
        for (std::uint8_t c : colour(x, row)) rgba.push_back(c);
    const render::TextureDesc desc{w, h, render::Filter::Nearest, render::Wrap::Clamp};
    auto handle = device().create_texture(desc, rgba);
    EXPECT_TRUE(handle.ok()) << handle.message();
    textures_.push_back(*handle);
    auto image = std::make_shared<loader::ImageAsset>(w, h, rgba);
    auto texture = std::make_shared<loader::TextureAsset>(image, desc, *handle);
    return std::make_shared<loader::SpriteFrameAsset>(texture, loader::SpriteFrameAsset::Rect{0, 0, w, h},
                                                      glm::vec2(w, h));
  }

  std::shared_ptr<loader::TiledMapAsset> map_asset(const std::string& text) {
    auto asset = loader::read_tiled_map_asset("map", text, "t.tmx", {{"quad.png", quad_}, {"solid.png", solid_}});
    EXPECT_NE(asset->map(), nullptr) << asset->error();
    return asset;
  }

  // A scene with a camera over world (0, 0)-(w, h) of a w × h target and the map on "map", its
  // bottom-left corner at the origin. Returns the map's first layer.
  TiledLayer* run(const std::string& text, int w, int h, bool culling = false,
                  const std::function<void(Node& map)>& before = {}) {
    target_ = make_target(w, h);
    auto scene = std::make_unique<Scene>("test");
    Node& cam = scene->root().create_child("Camera");
    cam.set_position({w / 2.0f, h / 2.0f, 0});
    camera_ = &cam.add_component<Camera>();
    camera_->set_ortho_height(h / 2.0f);
    camera_->set_clear_color({0, 0, 0, 255});
    camera_->set_target(target_);
    Node& node = scene->root().create_child("map");
    node.add_component<UITransform>().set_anchor_point({0, 0});
    map_ = &node.add_component<TiledMap>();
    AssetRef ref;
    ref.uuid = "77777777-7777-4777-8777-777777777777";
    ref.asset = map_asset(text);
    map_->set_tmx_file(ref);
    map_->set_enable_culling(culling);
    if (before) before(node);
    director_->run_scene(std::move(scene));
    const auto layers = map_->layers();
    return layers.empty() ? nullptr : layers.front();
  }

  Status frame() { return renderer_->render(director_->scene()->root(), nullptr); }
  Px pixel(int x, int y) {
    auto p = device().read_pixels(target_, {x, y, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0) : Px{};
  }
  // The vertices of every item collected in the last frame.
  std::vector<render::Vertex2D> vertices() const {
    std::vector<render::Vertex2D> out;
    for (const auto& e : renderer_->items().entries())
      for (std::uint32_t i = 0; i < e.vertex_count; ++i) {
        render::Vertex2D v;
        std::memcpy(&v, renderer_->items().vertex_bytes().data() + e.vertex_offset + i * sizeof v, sizeof v);
        out.push_back(v);
      }
    return out;
  }

  std::shared_ptr<loader::SpriteFrameAsset> quad_, solid_;
  std::vector<render::TextureHandle> textures_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<Director> director_;
  render::RenderTargetHandle target_;
  Camera* camera_ = nullptr;
  TiledMap* map_ = nullptr;
};

TEST_P(TiledLayerTest, EachTilesetIsOneItemAndOneDraw) {
  // Two rows of alternating tilesets: eight tiles, interleaved, still two draws.
  ASSERT_NE(run(map_text(4, 2, "1,2,1,2,\n2,1,2,1"), 32, 16), nullptr);
  ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
  const auto entries = renderer_->items().entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].item.texture, quad_->texture().handle());
  EXPECT_EQ(entries[1].item.texture, solid_->texture().handle());
  EXPECT_EQ(entries[0].vertex_count, 16u);
  EXPECT_EQ(entries[1].vertex_count, 16u);
  EXPECT_EQ(renderer_->stats().draw_calls, 2u);
  // Row 0 (top): quad, solid, quad, solid; row 1 the other way round.
  EXPECT_EQ(pixel(2, 14), kRed);     // the top-left quarter of cell (0, 0)
  EXPECT_EQ(pixel(6, 10), kWhite);   // its bottom-right quarter
  EXPECT_EQ(pixel(12, 12), kYellow);  // cell (1, 0)
  EXPECT_EQ(pixel(4, 4), kYellow);    // cell (0, 1)
  EXPECT_EQ(pixel(10, 6), kRed);      // cell (1, 1), top-left quarter
}

TEST_P(TiledLayerTest, FlippedTilesShowTheirImageCornersOnScreen) {
  // One cell per combination of flips, in the order of the table.
  const struct {
    const char* name;
    std::uint32_t flags;
    Px tl, tr, bl, br;  // what each quarter of the drawn cell shows
  } cases[] = {
      {"none", 0, kRed, kGreen, kBlue, kWhite},
      {"H", 0x80000000u, kGreen, kRed, kWhite, kBlue},
      {"V", 0x40000000u, kBlue, kWhite, kRed, kGreen},
      {"H+V", 0xC0000000u, kWhite, kBlue, kGreen, kRed},
      {"D", 0x20000000u, kRed, kBlue, kGreen, kWhite},
      {"D+H: a quarter turn clockwise", 0xA0000000u, kBlue, kRed, kWhite, kGreen},
      {"D+V: a quarter turn anticlockwise", 0x60000000u, kGreen, kWhite, kRed, kBlue},
      {"D+H+V", 0xE0000000u, kWhite, kGreen, kBlue, kRed},
  };
  std::string cells;
  for (const auto& c : cases) cells += (cells.empty() ? "" : ",") + std::to_string(c.flags | 1u);
  ASSERT_NE(run(map_text(8, 1, cells), 64, 8), nullptr);
  ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
  for (int i = 0; i < 8; ++i) {
    const auto& c = cases[i];
    const int x = i * 8;
    EXPECT_EQ(pixel(x + 2, 6), c.tl) << c.name;
    EXPECT_EQ(pixel(x + 6, 6), c.tr) << c.name;
    EXPECT_EQ(pixel(x + 2, 2), c.bl) << c.name;
    EXPECT_EQ(pixel(x + 6, 2), c.br) << c.name;
  }
}

TEST_P(TiledLayerTest, CullingDrawsOnlyWhatTheCamerasSee) {
  // 8 × 2 cells (64 × 16) under a camera that sees 32 × 16 of them.
  const std::string text = map_text(8, 2, "1,2,1,2,1,2,1,2,\n2,1,2,1,2,1,2,1");
  const struct {
    const char* name;
    bool culling;
    float camera_x;
    std::size_t vertices;
  } cases[] = {
      {"off: every tile", false, 16, 16 * 4},
      {"on: the left half", true, 16, 8 * 4},
      {"on, camera moved: columns 3 to 6", true, 40, 8 * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(run(text, 32, 16, c.culling), nullptr);
    camera_->node().set_position({c.camera_x, 8, 0});
    ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
    EXPECT_EQ(vertices().size(), c.vertices);
    float left = 1e9f, right = -1e9f;
    for (const auto& v : vertices()) left = std::min(left, v.x), right = std::max(right, v.x);
    if (c.culling) {
      EXPECT_LE(left, c.camera_x - 16) << "the tiles cover the view's left edge";
      EXPECT_GE(right, c.camera_x + 16);
      EXPECT_GT(left, c.camera_x - 24) << "and no column beyond it";
      EXPECT_LT(right, c.camera_x + 24);
    }
    // Culled or not, the picture is the same: cell (4, 0) is a quad tile, (5, 0) solid.
    if (c.camera_x == 40) {
      EXPECT_EQ(pixel(32 + 2 - 24, 14), kRed);
      EXPECT_EQ(pixel(40 + 4 - 24, 12), kYellow);
    }
  }
  // A layer that no camera draws is culled whole.
  TiledLayer* hidden = run(text, 32, 16, true);
  ASSERT_NE(hidden, nullptr);
  camera_->set_visibility(1u << 3);
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(renderer_->items().size(), 0u);
}

TEST_P(TiledLayerTest, TheLayersOpacityTintVisibilityAndOffsetsReachTheVertices) {
  const struct {
    const char* name;
    std::string attributes;
    std::size_t vertices;
    render::Rgba8 colour;
    float left;  // the leftmost vertex
  } cases[] = {
      {"plain", "", 8, {255, 255, 255, 255}, 0},
      {"half opaque, tinted", " opacity=\"0.5\" tintcolor=\"#ff8040\"", 8, {255, 128, 64, 128}, 0},
      {"moved 8 right, 2 down", " offsetx=\"8\" offsety=\"2\"", 8, {255, 255, 255, 255}, 8},
      {"invisible", " visible=\"0\"", 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(run(map_text(2, 1, "1,2", c.attributes), 32, 8), nullptr);
    ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
    const auto v = vertices();
    ASSERT_EQ(v.size(), c.vertices);
    if (v.empty()) continue;
    float left = 1e9f, bottom = 1e9f;
    for (const auto& x : v) left = std::min(left, x.x), bottom = std::min(bottom, x.y);
    EXPECT_EQ(v[0].color, c.colour);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(bottom, c.attributes.find("offsety") != std::string::npos ? -2.0f : 0.0f);
  }
}

TEST_P(TiledLayerTest, AChangedCellIsDrawnInTheNextFrame) {
  TiledLayer* layer = run(map_text(2, 1, "1,0"), 16, 8);
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(12, 4), kBlack);
  EXPECT_EQ(layer->used_tilesets(), (std::vector<std::size_t>{0}));
  ASSERT_TRUE(layer->set_tile_gid(1, 0, 2).ok());
  EXPECT_EQ(layer->tile_gid(1, 0), 2u);
  EXPECT_EQ(layer->used_tilesets(), (std::vector<std::size_t>{0, 1}));
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(12, 4), kYellow);
  EXPECT_EQ(renderer_->items().size(), 2u);

  EXPECT_EQ(layer->set_tile_gid(0, 0, 9).message(), "map/l: cc.TiledLayer: tile id 9 is in no tileset of the map");
  EXPECT_EQ(layer->set_tile_gid(2, 0, 1).message(), "map/l: cc.TiledLayer: cell (2, 0) is outside the 2 × 1 layer");
}

TEST_P(TiledLayerTest, TheMapGivesEachLayerANodeOfItsName) {
  const std::string text =
      "<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">\n"
      "<tileset firstgid=\"1\" name=\"quad\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\"><image source=\"quad.png\" width=\"8\" height=\"8\"/></tileset>\n"
      "<layer name=\"floor\" width=\"2\" height=\"1\"><data encoding=\"csv\">0,0</data></layer>\n"
      "<group name=\"g\" offsetx=\"8\"><layer name=\"barrier\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,0</data></layer></group>\n"
      "<imagelayer name=\"picture\"><image source=\"quad.png\" width=\"8\" height=\"8\"/></imagelayer>\n"
      "<objectgroup name=\"players\" visible=\"0\"><object id=\"1\" name=\"SpawnPoint\" x=\"3\" y=\"5\"><ellipse/></object></objectgroup>\n"
      "</map>\n";
  // "barrier" is stored already, after a child of its own; the others are made.
  TiledLayer* first = run(text, 16, 8, false, [](Node& map) {
    map.create_child("extra");
    map.create_child("barrier").add_component<TiledLayer>();
  });
  ASSERT_NE(first, nullptr);
  Node& node = map_->node();
  std::vector<std::string> children;
  for (Node* c : node.children()) children.push_back(c->name());
  EXPECT_EQ(children, (std::vector<std::string>{"extra", "barrier", "floor", "players"}));
  const auto layers = map_->layers();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->node().name(), "floor");
  EXPECT_EQ(layers[1], node.find_child("barrier")->get_component<TiledLayer>());
  EXPECT_EQ(map_->find_layer("barrier"), layers[1]);
  for (const char* name : {"floor", "barrier", "players"}) {
    const auto* t = node.find_child(name)->get_component<UITransform>();
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->content_size().width, 16) << name;
    EXPECT_EQ(t->content_size().height, 8) << name;
    EXPECT_EQ(t->anchor_point(), glm::vec2(0, 0)) << name;
  }
  EXPECT_EQ(node.get_component<UITransform>()->content_size().width, 16);
  ASSERT_EQ(map_->object_groups().size(), 1u);
  const tiled::MapObject* spawn = map_->object_groups()[0]->find_object("SpawnPoint");
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->x, 3);

  // The group's offset moves "barrier" one cell right: its one tile covers cell 1.
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(2, 6), kBlack);
  EXPECT_EQ(pixel(10, 6), kRed);

  // A damaged map leaves the layers with nothing to draw.
  AssetRef damaged;
  damaged.uuid = "77777777-7777-4777-8777-777777777777";
  damaged.asset = std::make_shared<loader::TiledMapAsset>("map", "t.tmx:1: not well-formed XML");
  map_->set_tmx_file(damaged);
  EXPECT_TRUE(map_->layers().empty());
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(renderer_->items().size(), 0u);
}

INSTANTIATE_FOR_BOTH_FORMS(TiledLayerTest);

}  // namespace
}  // namespace orvanta::engine
