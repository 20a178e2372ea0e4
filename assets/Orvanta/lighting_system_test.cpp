// The lighting system: stored fields and their defaults, the normal-map decision, and in both
// shader forms the per-frame update drawing a white sprite receiver under one point light, and
// the same receiver unlit when the receiver effect does not compile; the light-budget view's
// counts and limit stripes read back from the drawn receiver.
#include "assets/Orvanta/lighting_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "assets/Orvanta/light_budget.h"
#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/testing/piece_lights.h"
#include "assets/Orvanta/shadow_camera_link.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/class_registry.h"
#include "engine/core/console.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/render/material.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {
namespace {

TEST(LightingClasses, StoredFieldsInOrderWithTheirDefaults) {
  engine::ClassRegistry classes;
  LightReceiver::register_class(classes);
  LightingSystem::register_class(classes);
  LightObstacle::register_class(classes);
  ShadowMapRenderer::register_class(classes);
  ShadowCameraLink::register_class(classes);
  struct Expect {
    const char* class_id;
    std::vector<std::string> fields;
  };
  for (const Expect& e : {Expect{kLightReceiverClassId, {"_normalMapOnOff", "_receiveLayer", "_normalMap"}},
                          Expect{kLightingSystemClassId,
                                 {"_enableShadow", "_ambientColor", "dynamicShadowMapCamera", "lightReceiverEffect"}},
                          Expect{kLightObstacleClassId, {}}, Expect{kShadowMapRendererClassId, {"shadowMaterial"}},
                          Expect{kShadowCameraLinkClassId, {"cameraGame"}}}) {
    const engine::ClassInfo* info = classes.find(e.class_id);
    ASSERT_NE(info, nullptr) << e.class_id;
    std::vector<std::string> names;
    for (const auto& f : info->fields) names.push_back(f.name);
    EXPECT_EQ(names, e.fields) << e.class_id;
  }
  const LightReceiver receiver;
  const LightSource light;
  EXPECT_FALSE(receiver.normal_map_on_off());
  EXPECT_TRUE(layers_match(light.light_to_layers(), receiver.receive_layer()));
  for (std::uint32_t mask : {3u, 5u}) EXPECT_TRUE(layers_match(mask, receiver.receive_layer())) << mask;
  const LightingSystem system;
  EXPECT_FALSE(system.enable_shadow());
  EXPECT_EQ(system.ambient_color(), (engine::Color{255, 255, 255, 255}));
  EXPECT_TRUE(system.lighting_on() && system.ambient_on() && system.normal_maps_on());
}

TEST(LightingClasses, NormalMapOnlyWithSwitchFlagAndMap) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool s = bits & 1, f = bits & 2, m = bits & 4;
    EXPECT_EQ(use_normal_map(s, f, m), bits == 7) << bits;
  }
}


using Px = std::array<std::uint8_t, 4>;

// What the system decides around the selection shows in its explanation: point lights after the
// 32nd have no shadow bit while shadows are on (and none is left out for it while they are off),
// and a sprite light in another texture than the first chosen one's is left out.
TEST(LightingExplanation, NamesTheShadowIdsAndTheOneSpriteTextureBesideTheSelection) {
  const auto frame_in = [](std::uint32_t texture) {
    auto image = std::make_shared<loader::ImageAsset>(2, 2, std::vector<std::uint8_t>(16, 255));
    auto t = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{2, 2}, render::TextureHandle{texture});
    engine::AssetRef ref;
    ref.uuid = "frame-" + std::to_string(texture);
    ref.asset = std::make_shared<loader::SpriteFrameAsset>(t, loader::SpriteFrameAsset::Rect{0, 0, 2, 2}, glm::vec2(2, 2));
    return ref;
  };
  for (const bool shadows : {true, false}) {
    SCOPED_TRACE(shadows ? "shadows on" : "shadows off");
    auto scene = std::make_unique<engine::Scene>("test");
    engine::Node& root = scene->root();
    engine::Node& receiver_node = root.create_child("receiver");
    receiver_node.add_component<engine::UITransform>().set_content_size({64, 64});
    auto& receiver = receiver_node.add_component<LightReceiver>();
    std::vector<const LightSource*> points, sprites;
    for (int i = 0; i < 34; ++i) {
      // Each farther from the receiver's edge (x = 32) than the one before: weaker there.
      engine::Node& n = root.create_child("point");
      n.set_position({32.0f + static_cast<float>(i), 0, 0});
      auto& l = n.add_component<LightSource>();
      l.set_outer_radius(100);
      points.push_back(&l);
    }
    for (std::uint32_t texture : {7u, 8u}) {
      engine::Node& n = root.create_child("sprite");
      n.add_component<engine::UITransform>().set_content_size({10, 10});
      auto& l = n.add_component<LightSource>();
      l.set_kind(LightKind::Sprite);
      l.set_light_sprite_frame(frame_in(texture));
      l.set_intensity(5);  // the strongest: both win a slot
      sprites.push_back(&l);
    }
    root.create_child("map").add_component<ShadowMapRenderer>();
    engine::Node& system_node = root.create_child("Lighting2DSystem");
    auto& system = system_node.add_component<LightingSystem>();
    system.set_dynamic_shadow_map_camera(&root.create_child("shadow camera").add_component<engine::Camera>());
    system.set_enable_shadow(shadows);
    engine::Director director;
    director.run_scene(std::move(scene));

    const std::vector<LightExplanation> explained = system.explain(receiver);
    ASSERT_EQ(explained.size(), 36u);
    const auto verdict_of = [&](const LightSource* light) {
      return std::find_if(explained.begin(), explained.end(), [&](const auto& e) { return e.light == light; })->verdict;
    };
    EXPECT_EQ(verdict_of(points[32]), shadows ? LightVerdict::NoShadowBit : LightVerdict::OverLightLimit);
    EXPECT_EQ(verdict_of(points[33]), shadows ? LightVerdict::NoShadowBit : LightVerdict::OverLightLimit);
    EXPECT_EQ(verdict_of(sprites[0]), LightVerdict::Kept);
    EXPECT_EQ(verdict_of(sprites[1]), LightVerdict::OtherSpriteTexture);
    const auto kept = std::count_if(explained.begin(), explained.end(),
                                    [](const auto& e) { return e.verdict == LightVerdict::Kept; });
    EXPECT_EQ(kept, kMaxLights - 1) << "20 slots chosen, one sprite light taken out after";
  }
}

class LightingSystemGpuTest : public render::testing::GpuTest {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ifstream in(ORVANTA_RECEIVER_EFFECT_FILE, std::ios::binary);
    ASSERT_TRUE(in) << ORVANTA_RECEIVER_EFFECT_FILE;
    std::stringstream text;
    text << in.rdbuf();
    effect_ = parse(text.str(), "light-receiver.effect");
    ASSERT_NE(effect_, nullptr);
    target_ = make_target(kSize, kSize);
    auto image = std::make_shared<loader::ImageAsset>(2, 2, std::vector<std::uint8_t>(16, 255));
    auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{2, 2}, device().white_texture());
    white_ = std::make_shared<loader::SpriteFrameAsset>(texture, loader::SpriteFrameAsset::Rect{0, 0, 2, 2},
                                                        glm::vec2(2, 2));
    auto renderer = engine::SceneRenderer::create(device(), nullptr);
    ASSERT_TRUE(renderer.ok()) << renderer.message();
    renderer_ = std::move(*renderer);
    director_ = std::make_unique<engine::Director>();
    renderer_->install(*director_, nullptr);
  }
  void TearDown() override {
    director_.reset();
    renderer_.reset();
    GpuTest::TearDown();
  }

  // Camera over world (0, 0)-(64, 64), a white 64 × 64 sprite receiver, a point light of outer
  // radius 20 at the centre and the lighting system.
  void build(std::uint32_t receive_layer) {
    auto scene = std::make_unique<engine::Scene>("test");
    engine::Node& root = scene->root();
    engine::Node& cam = root.create_child("Camera");
    cam.set_position({kSize / 2.0f, kSize / 2.0f, 0});
    engine::Camera& c = cam.add_component<engine::Camera>();
    c.set_ortho_height(kSize / 2.0f);
    c.set_clear_color({0, 0, 0, 255});
    c.set_target(target_);

    engine::Node& sprite = root.create_child("receiver");
    sprite.set_position({kSize / 2.0f, kSize / 2.0f, 0});
    sprite.add_component<engine::UITransform>().set_content_size({kSize, kSize});
    auto& s = sprite.add_component<engine::Sprite>();
    s.set_size_mode(engine::SpriteSizeMode::Custom);
    s.set_sprite_frame(white_);
    receiver_ = &sprite.add_component<LightReceiver>();
    receiver_->set_receive_layer(receive_layer);

    engine::Node& light = root.create_child("light");
    light.set_position({kSize / 2.0f, kSize / 2.0f, 0});
    light.add_component<LightSource>().set_outer_radius(20);

    system_ = &root.create_child("Lighting2DSystem").add_component<LightingSystem>();
    system_->set_receiver_effect(effect_);
    if (!glsl300()) system_->set_selection_limits({kMaxLights, kMaxCustomPolygonsGles2});
    director_->run_scene(std::move(scene));
  }
  Px pixel(int x, int y) {
    auto p = device().read_pixels(target_, {x, y, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0) : Px{};
  }

  // The fixture's receiver at `centre`, tiled with a patterned 8 × 8 frame, under the fixture's
  // light, a point light at (8, 10) and a circle light at (50, 50), drawn in pieces of
  // `piece_size` (0: whole), the camera turned by `camera_turn` degrees; the target's pixels.
  std::vector<std::uint8_t> patterned_pixels(float piece_size, glm::vec2 centre, float camera_turn = 0) {
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i * 37) % 256);
    auto image = std::make_shared<loader::ImageAsset>(8, 8, rgba);
    auto handle = device().create_texture({8, 8}, rgba);
    EXPECT_TRUE(handle.ok()) << handle.message();
    if (!handle) return {};
    auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{8, 8}, *handle);
    auto frame = std::make_shared<loader::SpriteFrameAsset>(texture, loader::SpriteFrameAsset::Rect{0, 0, 8, 8},
                                                            glm::vec2(8, 8));
    build(1);
    receiver_->node().set_position({centre.x, centre.y, 0});
    auto* sprite = receiver_->node().get_component<engine::Sprite>();
    sprite->set_sprite_frame(frame);
    sprite->set_sprite_type(engine::SpriteType::Tiled);
    engine::Node& root = receiver_->node().scene()->root();
    root.find_child("Camera")->set_rotation(camera_turn);
    testing::add_piece_test_lights(root);
    system_->set_piece_size(piece_size);
    director_->tick(1 / 60.0f);
    EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    EXPECT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
    auto pixels = device().read_pixels(target_, {0, 0, kSize, kSize});
    EXPECT_TRUE(pixels.ok()) << pixels.message();
    return pixels ? pixels->data : std::vector<std::uint8_t>{};
  }

  std::shared_ptr<const render::Effect> effect_;
  render::RenderTargetHandle target_;
  std::shared_ptr<loader::SpriteFrameAsset> white_;
  std::unique_ptr<engine::SceneRenderer> renderer_;
  std::unique_ptr<engine::Director> director_;
  LightReceiver* receiver_ = nullptr;
  LightingSystem* system_ = nullptr;
};

TEST_P(LightingSystemGpuTest, WhiteSpriteUnderOnePointLight) {
  constexpr int kAmbient = 102;  // 0.4 × white
  struct Case {
    const char* name;
    std::uint32_t receive_layer;
    bool lighting;
    int centre_min, centre_max, corner;  // red channel
  };
  const Case cases[] = {
      {"lit at the centre, ambient far away", 1, true, kAmbient + 60, 255, kAmbient},
      {"no shared layer bit: ambient only", 2, true, kAmbient - 2, kAmbient + 2, kAmbient},
      {"lighting off: its own colour", 1, false, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.receive_layer);
    system_->set_lighting_on(c.lighting);
    director_->tick(1 / 60.0f);
    ASSERT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    ASSERT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
    ASSERT_NE(receiver_->instance(), nullptr);
    EXPECT_EQ(receiver_->node().get_component<engine::Sprite>()->material_instance(), receiver_->instance().get());
    const Px centre = pixel(kSize / 2, kSize / 2), corner = pixel(1, 1);
    EXPECT_GE(centre[0], c.centre_min);
    EXPECT_LE(centre[0], c.centre_max);
    EXPECT_NEAR(corner[0], c.corner, 2);
    EXPECT_EQ(centre[0], centre[2]);  // white light on a white sprite stays grey
  }
}

// Lit first; then an effect whose shaders do not compile: the receiver goes back to the default
// sprite material (its own white, no ambient term), and the console says why once, as an error.
TEST_P(LightingSystemGpuTest, AReceiverEffectThatDoesNotCompileLeavesItsReceiversUnlit) {
  std::ifstream in(ORVANTA_RECEIVER_EFFECT_FILE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const std::size_t main = source.find("void main() {");
  ASSERT_NE(main, std::string::npos);
  source.insert(main + 13, " notDeclared = 1;");
  auto broken = parse(source, "light-receiver.effect");
  ASSERT_NE(broken, nullptr);

  build(1);
  director_->tick(1 / 60.0f);
  EXPECT_NEAR(pixel(1, 1)[0], 102, 2) << "lit: the ambient term in the corner";

  std::vector<std::pair<engine::ConsoleLevel, std::string>> lines;
  const engine::ConsoleOutput previous = engine::set_console_output(
      [&](engine::ConsoleLevel level, std::string_view line) { lines.emplace_back(level, line); });
  system_->set_receiver_effect(broken);
  director_->tick(1 / 60.0f);
  director_->tick(1 / 60.0f);
  engine::set_console_output(previous);

  EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
  EXPECT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
  EXPECT_EQ(receiver_->instance(), nullptr);
  EXPECT_EQ(receiver_->node().get_component<engine::Sprite>()->material_instance(), nullptr);
  EXPECT_EQ(pixel(1, 1), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel(kSize / 2, kSize / 2), (Px{255, 255, 255, 255}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, engine::ConsoleLevel::Error);
  const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(main), '\n') + 1;
  const std::string start =
      "orvanta: LightingSystem: the light-receiver effect cannot be used, so the receivers are drawn unlit: "
      "light-receiver.effect:" + std::to_string(line) + ": shader 'sprite-vs'";
  EXPECT_EQ(lines[0].second.substr(0, start.size()), start);
}

// A tiled sprite of a patterned 8 × 8 frame under two point lights and a circle light, drawn
// whole and then in pieces of 12 units (cut lines inside the tiles): the same pixels, and the
// pieces hold only the lights that reach them.
TEST_P(LightingSystemGpuTest, ALargeReceiverDrawnInPiecesShowsTheSamePixels) {
  const auto draw = [&](float piece_size) { return patterned_pixels(piece_size, {kSize / 2.0f, kSize / 2.0f}); };
  const std::vector<std::uint8_t> whole = draw(0);
  EXPECT_TRUE(receiver_->piece_instances().empty());
  const std::vector<std::uint8_t> pieces = draw(12);
  EXPECT_LE(render::testing::largest_difference(whole, pieces), 1);

  // Cuts every 12 units from the rect's corner at world 0, and where the lights' reach boxes end,
  // out to the next 1.5 units: x and y 9 and 55.5 (world) for the centre light, x 25.5 and y 27
  // for the corner light (the circle light's edges fall on the grid or past the rect): 9 × 9.
  const auto& instances = receiver_->piece_instances();
  const engine::MaterialPieces& cut = receiver_->node().get_component<engine::Sprite>()->material_pieces();
  ASSERT_EQ(instances.size(), 81u);
  EXPECT_EQ(cut.x_cuts, (std::vector<float>{-23, -20, -8, -6.5f, 4, 16, 23.5f, 28}));
  ASSERT_TRUE(cut.join);
  const auto at = [&](float x, float y) { return testing::piece_cell_at(cut, {x - 32, y - 32}); };
  const auto count = [&](std::size_t cell) { return (*instances[cell]->get_floats("lightCount"))[0]; };
  const auto macros = [&](std::size_t cell) {
    return std::tuple{*instances[cell]->macro("NO_POINT_LIGHTS"), *instances[cell]->macro("NO_OTHER_LIGHTS"),
                      *instances[cell]->macro("FULL_CIRCLE_POINT_LIGHTS")};
  };
  const std::size_t corner = at(2, 2), bottom_right = at(62, 2), circle = at(50, 50);
  EXPECT_EQ(count(corner), 1) << "the bottom-left piece: the corner light alone";
  EXPECT_EQ(macros(corner), std::tuple(false, true, true)) << "a point light of the full circle";
  EXPECT_TRUE(*instances[corner]->macro("UNTURNED_POINT_LIGHTS"));
  EXPECT_TRUE(*instances[corner]->macro("NO_NORMAL_MAP")) << "the receiver has no normal map";
  EXPECT_EQ(count(bottom_right), 0) << "the bottom-right piece: no light reaches it";
  EXPECT_EQ(macros(bottom_right), std::tuple(true, true, false));
  EXPECT_EQ(count(circle), 1) << "the piece around the circle light: that light alone";
  EXPECT_EQ(macros(circle), std::tuple(true, false, false));
  EXPECT_EQ(count(at(56, 32)), 0) << "beyond the centre light's reach box";
  EXPECT_EQ(count(at(52, 32)), 1) << "inside it";

  // Pieces that hold the same lights share one instance, and the cells of one instance are drawn
  // with one draw call.
  EXPECT_EQ(instances[at(50, 2)], instances[bottom_right]) << "bottom-row pieces that no light reaches";
  EXPECT_NE(instances[corner], instances[bottom_right]);
  std::vector<const render::MaterialInstance*> distinct;
  for (const auto& instance : instances)
    if (std::find(distinct.begin(), distinct.end(), instance.get()) == distinct.end())
      distinct.push_back(instance.get());
  EXPECT_LT(distinct.size(), 81u);
  EXPECT_EQ(renderer_->stats().draw_calls, distinct.size());
}

// A receiver whose inputs are those of the last frame is not written again (its instances keep
// their versions, so nothing is uploaded); after each change of what feeds it, the picture is the
// one that writing it afresh gives.
TEST_P(LightingSystemGpuTest, AnUnchangedReceiverIsNotWrittenAgainAndEveryChangeIs) {
  build(1);
  system_->set_piece_size(16);
  engine::Node& root = receiver_->node().scene()->root();
  engine::Node& light_node = *root.find_child("light");
  LightSource& light = *light_node.get_component<LightSource>();
  engine::Node& receiver_node = receiver_->node();
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool shows = true;  // the picture changes
  };
  const Change changes[] = {
      {"the light moves", [&] { light_node.set_position({20, 24, 0}); }},
      {"the light's colour", [&] { light.set_color({255, 80, 40, 255}); }},
      {"the light's reach", [&] { light.set_outer_radius(28); }},
      {"the light's layers", [&] { light.set_light_to_layers(2); }},
      {"the light's layers back", [&] { light.set_light_to_layers(1); }},
      {"the receiver's layer", [&] { receiver_->set_receive_layer(2); }},
      {"the receiver's layer back", [&] { receiver_->set_receive_layer(1); }},
      {"the receiver moves", [&] { receiver_node.set_position({kSize / 2.0f + 6, kSize / 2.0f - 3, 0}); }},
      {"the receiver's size",
       [&] { receiver_node.get_component<engine::UITransform>()->set_content_size({kSize - 8, kSize}); }},
      {"the ambient colour", [&] { system_->set_ambient_color({90, 160, 255, 255}); }},
      {"ambient light off", [&] { system_->set_ambient_on(false); }},
      {"lighting off", [&] { system_->set_lighting_on(false); }},
      {"lighting on", [&] { system_->set_lighting_on(true); }},
      {"the light-budget view on", [&] { system_->set_budget_view(true); }},
      {"the light-budget view off", [&] { system_->set_budget_view(false); }},
      // Pieces change no pixel.
      {"drawn whole", [&] { system_->set_piece_size(0); }, false},
      {"in pieces again", [&] { system_->set_piece_size(12); }, false},
  };
  const auto frame = [&] {
    director_->tick(1 / 60.0f);
    EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    auto pixels = device().read_pixels(target_, {0, 0, kSize, kSize});
    EXPECT_TRUE(pixels.ok()) << pixels.message();
    return pixels ? pixels->data : std::vector<std::uint8_t>{};
  };
  const auto versions = [&] {
    std::vector<std::uint64_t> v{receiver_->instance()->version()};
    for (const auto& piece : receiver_->piece_instances()) v.push_back(piece->version());
    return v;
  };
  (void)frame();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint64_t> before = versions();
    const std::vector<std::uint8_t> still = frame();
    EXPECT_EQ(versions(), before) << "a frame without a change writes nothing";
    c.apply();
    const std::vector<std::uint8_t> changed = frame();
    if (c.shows) {
      EXPECT_NE(changed, still) << "the change shows";
    }
    receiver_->write_state().reset();  // forgets what it was written from: written afresh
    EXPECT_EQ(frame(), changed);
  }
  // The grid of 12 over 56 × 64 (5 × 6) and the light's reach box edges at world x 50.5, y 55.5.
  EXPECT_EQ(receiver_->piece_instances().size(), 42u) << "6 × 7 pieces";
}

// The same receiver with its centre on the view's left edge: only the pieces a camera sees are
// drawn, and the pixels up to that edge are those of the receiver drawn whole.
TEST_P(LightingSystemGpuTest, AReceiverHalfOutsideTheViewDrawsThePiecesInViewOnly) {
  const glm::vec2 centre{0, kSize / 2.0f};
  const std::vector<std::uint8_t> whole = patterned_pixels(0, centre);
  const std::vector<std::uint8_t> pieces = patterned_pixels(12, centre);
  EXPECT_LE(render::testing::largest_difference(whole, pieces), 1);
  for (const int y : {1, 10, 40, 62}) {
    const std::size_t edge = static_cast<std::size_t>(y * kSize) * 4;
    EXPECT_GT(pieces[edge] + pieces[edge + 1] + pieces[edge + 2], 0) << "the receiver at the view's edge, row " << y;
  }
  // Cuts every 12 units from the rect's left side at world −32, and where the lights' reach boxes
  // end (9 × 9 pieces): the pieces that end at x −20, −9.5 and −8 lie beyond the view's left
  // edge at 0 and are left out, so fewer of the tiles' parts (8-unit tiles cut at the pieces'
  // edges) are drawn than the pieces hold.
  const engine::MaterialPieces& cut = receiver_->node().get_component<engine::Sprite>()->material_pieces();
  EXPECT_EQ(receiver_->piece_instances().size(), 81u);
  EXPECT_EQ(cut.x_cuts, (std::vector<float>{-20, -9.5f, -8, 4, 8.5f, 16, 25, 28}));
  std::vector<engine::LocalQuad> tiles;
  for (int y = -32; y < 32; y += 8)
    for (int x = -32; x < 32; x += 8)
      tiles.push_back({float(x), float(y), float(x + 8), float(y + 8)});
  std::vector<std::vector<engine::LocalQuad>> parts;
  engine::split_quads(tiles, cut, parts);
  std::size_t held = 0;
  for (const auto& part : parts) held += part.size();
  std::size_t quads = 0;
  for (const auto& entry : renderer_->items().entries()) quads += entry.index_count / 6;
  EXPECT_GT(quads, 0u);
  EXPECT_LT(quads, held);
}

// Under a turned camera the joined rectangles would meet smaller ones mid-edge on slanted lines,
// where rounding may open a gap: the pieces are drawn one per cell then, with the same pixels.
TEST_P(LightingSystemGpuTest, UnderATurnedCameraThePiecesAreDrawnOnePerCell) {
  const glm::vec2 centre{kSize / 2.0f, kSize / 2.0f};
  const auto quads_drawn = [&] {
    std::size_t quads = 0;
    for (const auto& entry : renderer_->items().entries()) quads += entry.index_count / 6;
    return quads;
  };
  (void)patterned_pixels(12, centre);
  const std::size_t joined = quads_drawn();
  const std::vector<std::uint8_t> whole = patterned_pixels(0, centre, 30);
  const std::vector<std::uint8_t> pieces = patterned_pixels(12, centre, 30);
  EXPECT_LE(render::testing::largest_difference(whole, pieces), 1);
  const engine::MaterialPieces& cut = receiver_->node().get_component<engine::Sprite>()->material_pieces();
  ASSERT_TRUE(cut.join) << "the receiver itself is not turned";
  EXPECT_LT(cut.rects.size(), cut.cells.size());
  EXPECT_GT(quads_drawn(), joined) << "the cells drawn apart";
}

// The light-budget view through the lighting system, the receiver drawn whole and in pieces: each
// pixel reads back as the number of the receiver's kept lights (LightingSystem::explain) whose
// reach covers it, worked out here from the lights' places and reaches: 0 to 3 under four lights.
// With the view off again the picture is the lit one. With 22 lights reaching the receiver its
// chooser keeps 20 and the receiver is striped red in every piece, its other pixels counting the
// kept lights.
TEST_P(LightingSystemGpuTest, TheBudgetViewCountsEachPixelsLightsAndStripesAReceiverOverItsLimit) {
  const auto drawn = [&] {
    director_->tick(1 / 60.0f);
    EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    EXPECT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
    auto pixels = device().read_pixels(target_, {0, 0, kSize, kSize});
    EXPECT_TRUE(pixels.ok()) << pixels.message();
    return pixels ? *pixels : render::PixelsRgba8{};
  };
  // Each pixel against the kept lights, skipping those within a pixel of a reach's edge or of a
  // stripe's; returns the counts met.
  const auto check_counts = [&](const render::PixelsRgba8& view, bool over_limit) {
    std::vector<std::pair<glm::vec2, float>> kept;  // place, reach
    for (const LightExplanation& e : system_->explain(*receiver_))
      if (e.verdict == LightVerdict::Kept)
        kept.emplace_back(glm::vec2(e.light->node().world_position()), light_reach(e.light->snapshot(0)));
    std::set<int> counts;
    int red = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const glm::vec2 at(x + 0.5f, y + 0.5f);
        if ((x + y + 5) % 8 == 0) continue;  // a stripe's edge
        const auto px = view.at(x, y);
        const BudgetReading got = read_budget_color(glm::vec3(px[0], px[1], px[2]) / 255.0f);
        const bool stripe = over_limit && on_budget_stripe(at);
        if (stripe) {
          EXPECT_TRUE(got.over_limit && got.distance < 3 / 255.0f) << x << "," << y;
          ++red;
          continue;
        }
        int want = 0;
        bool near_edge = false;
        for (const auto& [place, reach] : kept) {
          const float d = glm::distance(at, place);
          near_edge = near_edge || std::abs(d - reach) < 1.0f;
          want += d < reach ? 1 : 0;
        }
        if (near_edge) continue;
        EXPECT_LT(got.distance, 3 / 255.0f) << x << "," << y;
        EXPECT_FALSE(got.over_limit) << x << "," << y;
        EXPECT_EQ(got.count, want) << x << "," << y;
        counts.insert(want);
      }
    if (over_limit) {
      EXPECT_GT(red, kSize * kSize / 3);
    }
    return counts;
  };
  for (const float piece_size : {0.0f, 16.0f}) {
    SCOPED_TRACE(piece_size == 0 ? "whole" : "in pieces");
    build(1);  // a point light of reach 20 at the centre
    engine::Node& root = receiver_->node().scene()->root();
    testing::add_piece_test_lights(root);  // reaches 14 at (8, 10) and 11 at (50, 50)
    engine::Node& between = root.create_child("between");  // over the last two's overlap: 3 there
    between.set_position({42, 42, 0});
    auto& circle = between.add_component<LightSource>();
    circle.set_kind(LightKind::ParametricCircle);
    circle.set_radius(10);
    circle.set_falloff_range(4);
    system_->set_piece_size(piece_size);
    const render::PixelsRgba8 lit = drawn();

    system_->set_budget_view(true);
    EXPECT_EQ(check_counts(drawn(), false), (std::set<int>{0, 1, 2, 3}));
    system_->set_budget_view(false);
    EXPECT_EQ(drawn().data, lit.data) << "the view off: the lit picture";

    for (int i = 0; i < 18; ++i) {
      engine::Node& n = root.create_child("crowd");
      n.set_position({32.0f + static_cast<float>(i % 6) * 4, 28.0f + static_cast<float>(i / 6) * 5, 0});
      n.add_component<LightSource>().set_outer_radius(16.0f + static_cast<float>(i));
    }
    system_->set_budget_view(true);
    const render::PixelsRgba8 over = drawn();
    EXPECT_TRUE(receiver_->chooser().over_limit());
    const std::set<int> counts = check_counts(over, true);
    ASSERT_FALSE(counts.empty());
    EXPECT_GE(*counts.rbegin(), 16) << "most of the 20 kept lights meet near the centre";
  }
}

INSTANTIATE_FOR_BOTH_FORMS(LightingSystemGpuTest);

}  // namespace
}  // namespace orvanta::lighting
