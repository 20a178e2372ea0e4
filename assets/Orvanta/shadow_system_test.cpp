// Shadows end to end, in both shader forms: a point light, an obstacle and a white receiver drawn
// by the game camera, the shadow map drawn first by the shadow camera that follows it. What a user
// sees: dark behind the obstacle while shadows are on, lit when they are off, unchanged by the
// colliders that only shape custom-polygon lights, and right after the game camera has moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/polygon_collider.h"
#include "assets/Orvanta/shadow_camera_link.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/console.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/test_support/golden_image.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {
namespace {

using Px = std::array<std::uint8_t, 4>;
constexpr std::uint32_t kDefaultLayer = 1u << 30;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShadowSystemTest : public render::testing::GpuTest {
 protected:
  static constexpr int kWidth = 128, kHeight = 64;  // world (0, 0)-(128, 64) at the start

  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    receiver_effect_ = parse(read_file(ORVANTA_RECEIVER_EFFECT_FILE), "light-receiver.effect");
    auto shadow_effect = parse(read_file(ORVANTA_SHADOW_MESH_EFFECT_FILE), "light-shadow-mesh.effect");
    ASSERT_NE(receiver_effect_, nullptr);
    ASSERT_NE(shadow_effect, nullptr);
    shadow_material_.uuid = "shadow-material";
    shadow_material_.asset = std::make_shared<loader::MaterialAsset>(
        "light-shadow-mesh", std::make_shared<render::Material>(shadow_effect));
    target_ = make_target(kWidth, kHeight);
    auto image = std::make_shared<loader::ImageAsset>(2, 2, std::vector<std::uint8_t>(16, 255));
    auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{2, 2}, device().white_texture());
    white_ = std::make_shared<loader::SpriteFrameAsset>(texture, loader::SpriteFrameAsset::Rect{0, 0, 2, 2},
                                                        glm::vec2(2, 2));
    auto renderer = engine::SceneRenderer::create(device(), nullptr);
    ASSERT_TRUE(renderer.ok()) << renderer.message();
    renderer_ = std::move(*renderer);
    director_ = std::make_unique<engine::Director>();
    renderer_->install(*director_, nullptr);
    build();
  }
  void TearDown() override {
    director_.reset();
    renderer_.reset();
    GpuTest::TearDown();
  }

  // Light (outer radius 60, full strength to 50) at (32, 32); an 8 × 8 obstacle at (64, 32); a
  // collider of a custom-polygon light's kind (tag 9999, no LightObstacle) at (32, 56); a white
  // receiver over the whole world (0, 0)-(256, 64).
  void build() {
    auto scene = std::make_unique<engine::Scene>("shadows");
    engine::Node& root = scene->root();
    engine::Node& keep = root.create_child("LightSystemKeep");
    system_ = &keep.create_child("Lighting2DSystem").add_component<LightingSystem>();
    map_ = &keep.create_child("OrvantaShadow").add_component<ShadowMapRenderer>();
    map_->set_shadow_material(shadow_material_);
    engine::Node& shadow_node = keep.create_child("OrvantaShadowCamera");
    auto& shadow_camera = shadow_node.add_component<engine::Camera>();
    shadow_camera.set_visibility(kShadowLayerMask);
    shadow_camera.set_clear_color({0, 0, 0, 255});
    shadow_camera.set_ortho_height(kHeight / 2.0f);
    auto& link = shadow_node.add_component<ShadowCameraLink>();

    game_ = &root.create_child("CameraGame");
    game_->set_position({kWidth / 2.0f, kHeight / 2.0f, 0});
    auto& game_camera = game_->add_component<engine::Camera>();
    game_camera.set_priority(1);
    game_camera.set_ortho_height(kHeight / 2.0f);
    game_camera.set_clear_color({0, 0, 0, 255});
    game_camera.set_visibility(kDefaultLayer);
    game_camera.set_target(target_);
    link.set_game_camera(&game_camera);

    system_->set_enable_shadow(true);
    system_->set_receiver_effect(receiver_effect_);
    if (!glsl300()) system_->set_selection_limits({kMaxLights, kMaxCustomPolygonsGles2});
    system_->set_dynamic_shadow_map_camera(&shadow_camera);

    engine::Node& sprite = root.create_child("receiver");
    sprite.set_position({128, 32, 0});
    sprite.add_component<engine::UITransform>().set_content_size({256, 64});
    auto& s = sprite.add_component<engine::Sprite>();
    s.set_size_mode(engine::SpriteSizeMode::Custom);
    s.set_sprite_frame(white_);
    sprite.add_component<LightReceiver>();

    light_ = &root.create_child("light");
    light_->set_position({32, 32, 0});
    auto& l = light_->add_component<LightSource>();
    l.set_inner_radius(50);
    l.set_outer_radius(60);

    obstacle_ = &root.create_child("obstacle");
    obstacle_->set_position({64, 32, 0});
    obstacle_->add_component<PolygonCollider2D>().set_points({{-4, -4}, {4, -4}, {4, 4}, {-4, 4}});
    obstacle_->add_component<LightObstacle>();

    engine::Node& shape = root.create_child("light shape collider");
    shape.set_position({32, 56, 0});
    auto& collider = shape.add_component<PolygonCollider2D>();
    collider.set_points({{-20, -4}, {20, -4}, {20, 4}, {-20, 4}});
    collider.set_tag(kLightShapeColliderTag);
    collider.set_sensor(true);
    director_->run_scene(std::move(scene));
  }

  // The red byte of the game view at world point (x, y), after one frame.
  int red_at(float x, float y) {
    director_->tick(1 / 60.0f);
    EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    EXPECT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
    const glm::vec3 c = game_->world_position();
    const int px = static_cast<int>(x - (c.x - kWidth / 2.0f)), py = static_cast<int>(y - (c.y - kHeight / 2.0f));
    auto p = device().read_pixels(target_, {px, py, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0)[0] : -1;
  }

  std::shared_ptr<const render::Effect> receiver_effect_;
  engine::AssetRef shadow_material_;
  render::RenderTargetHandle target_;
  std::shared_ptr<loader::SpriteFrameAsset> white_;
  std::unique_ptr<engine::SceneRenderer> renderer_;
  std::unique_ptr<engine::Director> director_;
  LightingSystem* system_ = nullptr;
  ShadowMapRenderer* map_ = nullptr;
  engine::Node* game_ = nullptr;
  engine::Node* light_ = nullptr;
  engine::Node* obstacle_ = nullptr;
};

constexpr int kAmbient = 102;  // 0.4 × white: what a shadowed pixel shows

TEST_P(ShadowSystemTest, BehindTheObstacleIsDarkOnlyWhileShadowsAreOn) {
  EXPECT_NEAR(red_at(80, 32), kAmbient, 2) << "behind the obstacle";
  EXPECT_EQ(red_at(48, 32), 255) << "between the light and the obstacle";
  EXPECT_EQ(red_at(64, 44), 255) << "beside the obstacle's shadow";
  EXPECT_EQ(red_at(32, 63), 255) << "past the light-shape collider, which blocks nothing";
  EXPECT_NEAR(red_at(100, 32), kAmbient, 2) << "beyond the light's reach";
  EXPECT_EQ(map_->mesh_of(0).empty(), false);

  system_->set_enable_shadow(false);
  EXPECT_EQ(red_at(80, 32), 255) << "shadows off: the obstacle blocks nothing";
  system_->set_enable_shadow(true);
  EXPECT_NEAR(red_at(80, 32), kAmbient, 2) << "shadows back on in the next frame";
}

TEST_P(ShadowSystemTest, ShadowsFollowTheLightTheObstacleAndTheGameCamera) {
  // The game camera moves right by 40: the shadow camera follows, the map still covers the view.
  game_->set_position({kWidth / 2.0f + 40, kHeight / 2.0f, 0});
  EXPECT_NEAR(red_at(80, 32), kAmbient, 2) << "behind the obstacle, seen from the moved camera";
  EXPECT_EQ(red_at(48, 32), 255);
  // The light moves below the obstacle: the shadow now falls upwards, not to the right.
  light_->set_position({64, 4, 0});
  EXPECT_EQ(red_at(80, 32), 255) << "no longer behind the obstacle";
  EXPECT_NEAR(red_at(64, 50), kAmbient, 2) << "behind it as seen from below";
  // The obstacle moves aside: its shadow goes with it.
  obstacle_->set_position({90, 20, 0});
  EXPECT_EQ(red_at(64, 50), 255) << "where the shadow was";
  EXPECT_NEAR(red_at(100, 26), kAmbient, 2) << "behind the moved obstacle";
}

TEST_P(ShadowSystemTest, ShadowMeshesNeverReachTheGameView) {
  // Lighting off: every receiver pixel shows the sprite's own white, whatever the map holds.
  system_->set_lighting_on(false);
  for (const auto& [x, y] : {std::pair{48.0f, 32.0f}, {80.0f, 32.0f}, {10.0f, 10.0f}}) EXPECT_EQ(red_at(x, y), 255);
  EXPECT_FALSE(map_->mesh_of(0).empty()) << "the mesh was drawn (into the map) all the same";
}

// The shadow map holds 32 light bits. A 33rd point light has no bit: while shadows are on it gives
// no light (rather than light passing through every obstacle), and the console says so once.
TEST_P(ShadowSystemTest, PointLightsBeyondTheThirtySecondGiveNoLightWhileShadowsAreOn) {
  std::vector<std::string> console;
  const engine::ConsoleSink previous =
      engine::set_console_sink([&console](std::string_view line) { console.emplace_back(line); });
  engine::Scene& scene = *director_->scene();
  for (int i = 0; i < 31; ++i) {  // 31 more, far from every receiver: 32 in all
    engine::Node& n = scene.root().create_child("far light " + std::to_string(i));
    n.set_position({-5000.0f - 100.0f * static_cast<float>(i), 0, 0});
    n.add_component<LightSource>().set_outer_radius(10);
  }
  engine::Node& far_receiver = scene.root().create_child("far receiver");
  far_receiver.set_position({3000, 32, 0});
  far_receiver.add_component<engine::UITransform>().set_content_size({64, 64});
  auto& sprite = far_receiver.add_component<engine::Sprite>();
  sprite.set_size_mode(engine::SpriteSizeMode::Custom);
  sprite.set_sprite_frame(white_);
  auto& receiver = far_receiver.add_component<LightReceiver>();
  engine::Node& last = scene.root().create_child("the 33rd point light");
  last.set_position({3000, 32, 0});
  last.add_component<LightSource>().set_outer_radius(20);

  const auto light_count = [&receiver] {
    if (!receiver.instance()) return -1;
    auto n = receiver.instance()->get_floats("lightCount");
    return n.ok() ? static_cast<int>((*n)[0]) : -1;
  };
  (void)red_at(48, 32);
  EXPECT_EQ(light_count(), 0) << "shadows on: the 33rd light takes no slot";
  (void)red_at(48, 32);
  system_->set_enable_shadow(false);
  (void)red_at(48, 32);
  EXPECT_EQ(light_count(), 1) << "shadows off: it lights as any other";
  engine::set_console_sink(previous);
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0], "LightingSystem: 33 point lights, but the shadow map holds 32: the lights after the 32nd give no "
                        "light while shadows are on");
}

// The shadow map is drawn only in frames where what it shows changed; otherwise it keeps the last
// frame's, and the game view is exactly what it is with the map drawn in every frame.
TEST_P(ShadowSystemTest, TheShadowMapIsDrawnOnlyWhenWhatItShowsChanged) {
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool redraws;
  };
  const auto light = [this]() -> LightSource& { return *light_->get_component<LightSource>(); };
  const auto obstacle = [this]() -> LightObstacle& { return *obstacle_->get_component<LightObstacle>(); };
  const auto game = [this]() -> engine::Camera& { return *game_->get_component<engine::Camera>(); };
  const Change changes[] = {
      {"nothing", [] {}, false},
      {"the light moves", [&] { light_->set_position({30, 28, 0}); }, true},
      {"the light's reach", [&] { light().set_outer_radius(45); }, true},
      {"the light is turned off", [&] { light().set_enabled(false); }, true},
      {"the light is turned on", [&] { light().set_enabled(true); }, true},
      // The layers choose the receivers it lights, not the shadows it casts.
      {"the light's layers", [&] { light().set_light_to_layers(2); }, false},
      {"the light's layers back", [&] { light().set_light_to_layers(1); }, false},
      {"the obstacle moves", [&] { obstacle_->set_position({60, 36, 0}); }, true},
      {"the obstacle's shape",
       [&] { obstacle_->get_component<PolygonCollider2D>()->set_points({{-6, -3}, {6, -3}, {0, 5}}); }, true},
      {"the obstacle is disabled", [&] { obstacle().set_enabled(false); }, true},
      {"the obstacle is enabled", [&] { obstacle().set_enabled(true); }, true},
      {"the game camera moves", [&] { game_->set_position({kWidth / 2.0f + 8, kHeight / 2.0f, 0}); }, true},
      {"the game camera's view height", [&] { game().set_ortho_height(kHeight / 2.0f - 4); }, true},
      {"the game view's size: a new map",
       [&] {
         target_ = make_target(kWidth - 32, kHeight);
         game().set_target(target_);
       },
       true},
      {"shadows off", [&] { system_->set_enable_shadow(false); }, true},
      {"shadows on", [&] { system_->set_enable_shadow(true); }, true},
  };
  const auto picture = [this] {
    const auto [w, h] = device().target_size(target_);
    auto p = device().read_pixels(target_, {0, 0, w, h});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->data : std::vector<std::uint8_t>{};
  };
  const auto frame = [this] {
    director_->tick(1 / 60.0f);
    EXPECT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    EXPECT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
  };
  // Every change once with the map drawn in every frame, then once drawn on change only.
  std::vector<std::vector<std::uint8_t>> every_frame;
  for (const bool on_change : {false, true}) {
    target_ = make_target(kWidth, kHeight);
    build();
    system_->set_shadow_map_every_frame(!on_change);
    frame();
    EXPECT_EQ(renderer_->stats().cameras, 2u) << "the first frame draws the map";
    for (std::size_t i = 0; i < std::size(changes); ++i) {
      SCOPED_TRACE(changes[i].what);
      changes[i].apply();
      frame();
      if (!on_change) {
        EXPECT_EQ(renderer_->stats().cameras, 2u);
        every_frame.push_back(picture());
        continue;
      }
      EXPECT_EQ(renderer_->stats().cameras, changes[i].redraws ? 2u : 1u) << "the map is drawn again";
      EXPECT_EQ(renderer_->stats().kept, changes[i].redraws ? 0u : 1u);
      EXPECT_TRUE(picture() == every_frame[i]) << "the game view differs from the one with the map drawn every frame";
      frame();
      EXPECT_EQ(renderer_->stats().cameras, 1u) << "a still frame after the change keeps the map";
      EXPECT_TRUE(picture() == every_frame[i]);
    }
  }
}

// A light with a size, drawn by the whole system: the light at (8, 32) reaching 120 at half
// intensity (so that lit pixels do not clip), a source radius of 6, the obstacle moved to (40, 32).
// Across the upper edge of the obstacle's shadow the picture goes from the ambient term through
// partly lit to lit, over a band wider far behind the obstacle than near it; the frame is the
// golden soft_shadow_edges.png. Back at size 0 the edge is hard again.
TEST_P(ShadowSystemTest, ALightWithASizeSoftensItsShadowsEdges) {
  auto& light = *light_->get_component<LightSource>();
  light_->set_position({8, 32, 0});
  light.set_outer_radius(120);
  light.set_inner_radius(115);
  light.set_intensity(0.5f);
  light.set_source_radius(6);
  obstacle_->set_position({40, 32, 0});
  // The red bytes of column x from y 32 (the middle of the shadow) to 63.
  const auto column = [&](float x) {
    std::vector<int> reds;
    for (int y = 32; y < 64; ++y) reds.push_back(red_at(x + 0.5f, y + 0.5f));
    return reds;
  };
  constexpr int kLit = 229;  // 0.4 + 0.5 of white
  const auto partly_lit = [](const std::vector<int>& reds) {
    return std::count_if(reds.begin(), reds.end(), [](int r) { return r > kAmbient + 3 && r < kLit - 3; });
  };
  std::vector<long> widths;
  for (float x : {70.0f, 110.0f}) {
    SCOPED_TRACE("column " + std::to_string(x));
    const std::vector<int> reds = column(x);
    EXPECT_NEAR(reds.front(), kAmbient, 2) << "the middle of the shadow";
    EXPECT_NEAR(reds.back(), kLit, 2) << "beside it";
    for (std::size_t i = 1; i < reds.size(); ++i) EXPECT_GE(reds[i], reds[i - 1] - 1) << "row " << 32 + i;
    widths.push_back(partly_lit(reds));
  }
  // 2 × 6 / 120 of the distance from the light: about 6 and 10 pixels at 62 and 102 from it.
  EXPECT_GE(widths[0], 3);
  EXPECT_GT(widths[1], widths[0] + 1);

  const auto [w, h] = device().target_size(target_);
  auto picture = device().read_pixels(target_, {0, 0, w, h});
  ASSERT_TRUE(picture.ok()) << picture.message();
  platform::Image image{w, h, {}};
  // Read back bottom row first; the golden's rows run from the top.
  for (int y = h - 1; y >= 0; --y)
    image.rgba.insert(image.rgba.end(), picture->data.begin() + static_cast<std::ptrdiff_t>(y) * w * 4,
                      picture->data.begin() + static_cast<std::ptrdiff_t>(y + 1) * w * 4);
  const std::string name = std::string("soft_shadow_edges") + (glsl300() ? ".glsl300" : ".glsl100");
  const auto golden = engine::testing::compare_with_golden(image, ORVANTA_LIGHTING_TESTDATA "/soft_shadow_edges.png",
                                                           ORVANTA_GOLDEN_OUTPUT_DIR, name, 2);
  EXPECT_TRUE(golden.matches) << golden.message;

  // The receiver's program holds the soft-shadow code only while it has something to soften.
  auto* receiver = director_->scene()->root().find_child("receiver")->get_component<LightReceiver>();
  const auto soft_code = [&] {
    (void)red_at(0, 0);
    return receiver->instance() && *receiver->instance()->macro("SOFT_SHADOWS");
  };
  EXPECT_TRUE(soft_code());
  system_->set_enable_shadow(false);
  EXPECT_FALSE(soft_code()) << "shadows off: a size changes nothing";
  system_->set_enable_shadow(true);
  light.set_source_radius(0);
  EXPECT_FALSE(soft_code());
  EXPECT_EQ(partly_lit(column(110)), 0) << "no size: the hard edge";
}

INSTANTIATE_FOR_BOTH_FORMS(ShadowSystemTest);

}  // namespace
}  // namespace orvanta::lighting
