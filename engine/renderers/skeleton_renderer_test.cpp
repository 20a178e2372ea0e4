// sp.Skeleton: sockets that carry nodes on the demonstration raptor's head while it walks, and in
// both shader forms the drawing of small skeletons: each blend mode's factors against the blend
// equations, slots batched as far as blend mode and texture allow, and the vertex positions the
// same through USE_LOCAL as moved on the CPU.
#include "engine/renderers/skeleton_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/class_registry.h"
#include "engine/core/console.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/loader/skeleton_data_asset.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/test_support/skeleton_fixture.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

std::string content_file(const std::string& name) {
  std::ifstream in(std::string(ORVANTA_CONTENT_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demonstration's raptor, its page standing in without pixels (nothing is drawn here).
std::shared_ptr<loader::SkeletonDataAsset> raptor() {
  auto image = std::make_shared<loader::ImageAsset>(1024, 512, std::vector<std::uint8_t>{});
  auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{1024, 512}, render::TextureHandle{});
  return loader::make_skeleton_data_asset("raptorhalf", {"raptorhalf.json", content_file("raptorhalf.json")},
                                          {"raptorhalf.atlas", content_file("raptorhalf.atlas")},
                                          {{"raptorhalf.png", texture}});
}

constexpr const char* kHeadPath = "root/hip/torso1/torso2/neck/head";

// The head bone's matrix in skeleton space at `time` of "walk", posed by a skeleton of its own.
glm::mat4 head_at(const std::shared_ptr<const skeleton::SkeletonData>& data, float time) {
  skeleton::Skeleton s(data);
  EXPECT_TRUE(s.set_animation("walk").ok());
  s.set_time(time);
  s.update();
  const skeleton::BoneWorld& b = s.bones()[static_cast<std::size_t>(*s.find_bone_path(kHeadPath))];
  glm::mat4 m(1.0f);
  m[0] = {b.a, b.c, 0, 0};
  m[1] = {b.b, b.d, 0, 0};
  m[3] = {b.world_x, b.world_y, 0, 1};
  return m;
}

// The character as the demonstration stores it: scale 0.5, the red marker on its head bone, and
// under the marker a node where a light hangs, offset, turned and scaled.
TEST(SkeletonSockets, TheTargetAndItsChildrenFollowTheHeadBoneAsItWalksAndAsTheCharacterMoves) {
  auto data = raptor();
  ASSERT_NE(data->data(), nullptr) << data->error();
  auto scene = std::make_unique<Scene>("test");
  Node& character = scene->root().create_child("spine角色");
  character.set_position({974.745f, 679.444f, 0});
  character.set_scale({0.5f, 0.5f, 1});
  Node& marker = character.create_child("障碍物-004");
  Node& light = marker.create_child("点光源3");
  light.set_position({-16.109f, 3.606f, 0});
  light.set_rotation(-110.32f);
  light.set_scale({2, 2, 1});
  auto& skeleton = character.add_component<SkeletonRenderer>();
  skeleton.set_skeleton_data(data);
  // Stored fields, as a scene gives them before the node loads.
  ClassRegistry classes;
  SkeletonRenderer::register_class(classes);
  const ClassInfo* info = classes.find("sp.Skeleton");
  ASSERT_TRUE(info->field("defaultAnimation")->set(skeleton, std::string("walk")).ok());
  skeleton.set_sockets({{kHeadPath, &marker}});
  Director director;
  director.run_scene(std::move(scene));

  const glm::vec3 light_local(-16.109f, 3.606f, 0);
  glm::vec3 previous{0.0f};
  float previous_angle = 0.0f;
  float time = 0.0f;
  for (const float step : {0.25f, 0.35f, 0.0f}) {
    if (step == 0.0f) character.set_position({1200, 500, 0});  // dragged by the user
    director.tick(step);
    time += step;
    SCOPED_TRACE("time " + std::to_string(time) + ", character at x " + std::to_string(character.position().x));
    const glm::mat4 want = character.world_matrix() * head_at(data->data(), time);
    const glm::mat4& got = marker.world_matrix();
    for (int column : {0, 1, 3})
      for (int row : {0, 1})
        EXPECT_NEAR(got[column][row], want[column][row], 1e-3f) << "column " << column << " row " << row;
    const glm::vec3 light_world(want * glm::vec4(light_local, 1));
    EXPECT_NEAR(light.world_position().x, light_world.x, 1e-2f);
    EXPECT_NEAR(light.world_position().y, light_world.y, 1e-2f);
    const float angle = light.world_rotation();
    EXPECT_NEAR(angle, std::atan2(want[0][1], want[0][0]) * 57.2957795f - 110.32f, 1e-2f);
    if (step > 0.0f && time > 0.3f) {
      // The walk moves the head by some units and turns it by some degrees between the two times.
      EXPECT_GT(glm::length(light.world_position() - previous), 3.0f);
      EXPECT_GT(std::abs(angle - previous_angle), 0.5f);
    }
    previous = light.world_position();
    previous_angle = angle;
  }
  // A target destroyed while the skeleton plays on is let go (the sanitizer run sees any use).
  marker.destroy();
  director.tick(0.1f);
  director.tick(0.1f);
  EXPECT_EQ(character.children().size(), 0u);
}

TEST(SkeletonSockets, NamesThatResolveToNothingAreToldAndLeftOut) {
  std::vector<std::string> told;
  set_console_sink([&](std::string_view line) { told.emplace_back(line); });
  auto scene = std::make_unique<Scene>("test");
  Node& character = scene->root().create_child("c");
  Node& marker = character.create_child("m");
  marker.set_position({7, 8, 0});
  auto& skeleton = character.add_component<SkeletonRenderer>();
  skeleton.set_skeleton_data(raptor());
  ClassRegistry classes;
  SkeletonRenderer::register_class(classes);
  const ClassInfo* info = classes.find("sp.Skeleton");
  ASSERT_TRUE(info->field("defaultAnimation")->set(skeleton, std::string("run")).ok());
  ASSERT_TRUE(info->field("defaultSkin")->set(skeleton, std::string("spotted")).ok());
  skeleton.set_sockets({{"root/hip/tail9", &marker}});
  Director director;
  director.run_scene(std::move(scene));
  director.tick(0.1f);
  set_console_sink({});
  EXPECT_EQ(told, (std::vector<std::string>{
                      "c: sp.Skeleton: skin 'spotted' is not in raptorhalf",
                      "c: sp.Skeleton: animation 'run' is not in raptorhalf",
                      "c: sp.Skeleton: socket: bone path 'root/hip/tail9': no bone 'tail9' under 'hip'"}));
  EXPECT_EQ(marker.position(), glm::vec3(7, 8, 0)) << "a socket without a bone moves nothing";
}

using Px = std::array<std::uint8_t, 4>;

class SkeletonDrawing : public render::testing::GpuTest {
 protected:
  static constexpr int kSize = 16;

  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    target_ = make_target(kSize, kSize);
    auto renderer = SceneRenderer::create(device(), nullptr);
    ASSERT_TRUE(renderer.ok()) << renderer.message();
    renderer_ = std::move(*renderer);
    scene_ = std::make_unique<Scene>("test");
    Node& cam = scene_->root().create_child("Camera");
    cam.set_position({kSize / 2.0f, kSize / 2.0f, 0});
    camera_ = &cam.add_component<Camera>();
    camera_->set_ortho_height(kSize / 2.0f);
    camera_->set_clear_color({0, 0, 0, 255});
    camera_->set_target(target_);
    director_ = std::make_unique<Director>();
  }
  void TearDown() override {
    director_.reset();
    scene_.reset();
    renderer_.reset();
    GpuTest::TearDown();
  }
  SkeletonRenderer& add(const std::vector<testing::FixturePart>& parts,
                        const std::vector<std::array<std::uint8_t, 4>>& texels, bool premultiplied = false) {
    Node& n = scene_->root().create_child("skeleton");
    auto& s = n.add_component<SkeletonRenderer>();
    s.set_skeleton_data(testing::fixture_skeleton(device(), parts, texels));
    s.set_premultiplied_alpha(premultiplied);
    return s;
  }
  void run() { director_->run_scene(std::move(scene_)); }
  Status frame() { return renderer_->render(director_->scene()->root(), nullptr); }
  Px pixel(int x, int y) {
    auto p = device().read_pixels(target_, {x, y, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0) : Px{};
  }

  render::RenderTargetHandle target_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Director> director_;
  Camera* camera_ = nullptr;
};

// One slot of colour (0.8, 0.4, 0.2) at alpha 0.5 (white texel) over the whole view, cleared to
// (0.2, 0.6, 1.0): the pixel each blend mode gives, from its equation.
TEST_P(SkeletonDrawing, EachBlendModeBlendsByItsEquation) {
  const glm::vec3 src(204 / 255.0f, 102 / 255.0f, 51 / 255.0f), dst(51 / 255.0f, 153 / 255.0f, 1.0f);
  const float a = 128 / 255.0f;
  struct Case {
    const char* blend;
    bool premultiplied;
    glm::vec3 want;
  };
  // With premultiplied alpha the vertex colour arrives as src × a.
  const Case cases[] = {
      {"normal", false, src * a + dst * (1 - a)},        {"additive", false, src * a + dst},
      {"multiply", false, src * dst + dst * (1 - a)},    {"screen", false, src + dst * (glm::vec3(1) - src)},
      {"normal", true, src * a + dst * (1 - a)},         {"additive", true, src * a + dst},
      {"multiply", true, src * a * dst + dst * (1 - a)}, {"screen", true, src * a + dst * (glm::vec3(1) - src * a)},
  };
  camera_->set_clear_color({51, 153, 255, 255});
  std::vector<SkeletonRenderer*> skeletons;
  for (const Case& c : cases) {
    SkeletonRenderer& s = add({{c.blend, "cc663380", "", kSize / 2.0f, kSize / 2.0f, kSize, kSize}},
                              {{255, 255, 255, 255}}, c.premultiplied);
    s.set_enabled(false);
    skeletons.push_back(&s);
  }
  run();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.blend) + (c.premultiplied ? ", premultiplied" : ", straight alpha"));
    for (SkeletonRenderer* s : skeletons) s->set_enabled(s == skeletons[i]);
    ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
    const Px p = pixel(5, 9);
    const glm::vec3 want = glm::min(c.want, glm::vec3(1));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k] * 255.0f, 1.6f) << "channel " << k;
  }
}

// Four slots, left to right: normal, normal (another texel of the same page), additive, normal.
// The blend mode changes twice: three items, three draw calls; the texels show where they should.
TEST_P(SkeletonDrawing, SlotsBatchAsFarAsBlendModeAndTextureAllow) {
  SkeletonRenderer& s = add({{"normal", "ffffffff", "", 2, 8, 4, kSize},
                             {"normal", "ffffffff", "", 6, 8, 4, kSize, 1},
                             {"additive", "ffffffff", "", 10, 8, 4, kSize, 2},
                             {"normal", "ffffffff", "", 14, 8, 4, kSize, 1}},
                            {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  run();
  ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
  EXPECT_EQ(renderer_->items().size(), 3u);
  EXPECT_EQ(renderer_->stats().draw_calls, 3u);
  EXPECT_EQ(pixel(1, 8), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel(5, 8), (Px{0, 255, 0, 255}));
  EXPECT_EQ(pixel(9, 8), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel(13, 8), (Px{0, 255, 0, 255}));
  for (const auto& e : renderer_->items().entries()) {
    ASSERT_TRUE(e.item.world.has_value()) << "batching off: the node's matrix goes with the item";
    EXPECT_NE(e.item.material, &renderer_->default_material()) << "never the shared default";
  }
  EXPECT_EQ(s.material_instance(), nullptr) << "drawn with an instance of its own";
}

// A turned, scaled and moved node: the same pixels whether the vertex stage moves the vertices
// (USE_LOCAL) or the CPU does, and the macro follows the choice.
TEST_P(SkeletonDrawing, UseLocalPlacesVerticesWhereTheCpuWould) {
  SkeletonRenderer& s = add({{"normal", "ffffffff", "", 3, 1, 6, 2}, {"normal", "ffffffff", "", -2, -1, 2, 4, 1}},
                            {{255, 0, 0, 255}, {0, 255, 0, 255}});
  Node& n = s.node();
  n.set_position({8, 7, 0});
  n.set_rotation(30);
  n.set_scale({1.5f, 1.25f, 1});
  run();
  std::vector<Px> images[2];
  for (const bool batch : {false, true}) {
    s.set_enable_batch(batch);
    ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
    const render::DrawItem2D& item = renderer_->items().entries()[0].item;
    EXPECT_EQ(item.world.has_value(), !batch);
    EXPECT_EQ(*item.material->macro("USE_LOCAL"), !batch);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) images[batch].push_back(pixel(x, y));
  }
  EXPECT_EQ(images[0], images[1]);
  int red = 0, green = 0;
  for (const Px& p : images[0]) red += p == Px{255, 0, 0, 255}, green += p == Px{0, 255, 0, 255};
  // 6 × 2 and 2 × 4 units, scaled by 1.5 × 1.25: about 22 and 15 pixels.
  EXPECT_NEAR(red, 22, 5);
  EXPECT_NEAR(green, 15, 5);
}

INSTANTIATE_FOR_BOTH_FORMS(SkeletonDrawing);

}  // namespace
}  // namespace orvanta::engine
