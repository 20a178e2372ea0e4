// A skeleton as a light receiver, in both shader forms, drawn the way the demonstration draws its
// character: the lighting system gives the sp.Skeleton its instance of the light-receiver effect,
// and the skeleton switches the effect's TWO_COLORED and USE_LOCAL on it. Checked: a slot's dark
// colour reaches the pixel by the receiver's two-colour base-colour formula (unlit, and under the
// ambient term), and the world positions that the lights see through USE_LOCAL are those the CPU
// computes with batching on.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include <glm/vec3.hpp>

#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/render/material.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/skeleton_renderer.h"
#include "engine/renderers/test_support/skeleton_fixture.h"

namespace orvanta::lighting {
namespace {

using Px = std::array<std::uint8_t, 4>;
using engine::testing::FixturePart;

class SkeletonReceiverGpu : public render::testing::GpuTest {
 protected:
  static constexpr int kSize = 32;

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

  // A camera over world (0, 0)-(32, 32), the skeleton as a receiver, the lighting system.
  engine::SkeletonRenderer& build(const std::vector<FixturePart>& parts,
                                  const std::vector<std::array<std::uint8_t, 4>>& texels) {
    auto scene = std::make_unique<engine::Scene>("test");
    engine::Node& root = scene->root();
    engine::Node& cam = root.create_child("Camera");
    cam.set_position({kSize / 2.0f, kSize / 2.0f, 0});
    auto& c = cam.add_component<engine::Camera>();
    c.set_ortho_height(kSize / 2.0f);
    c.set_clear_color({0, 0, 0, 255});
    c.set_target(target_);
    engine::Node& character = root.create_child("spine角色");
    auto& skeleton = character.add_component<engine::SkeletonRenderer>();
    skeleton.set_skeleton_data(engine::testing::fixture_skeleton(device(), parts, texels));
    skeleton.set_premultiplied_alpha(false);
    character.add_component<LightReceiver>();
    system_ = &root.create_child("Lighting2DSystem").add_component<LightingSystem>();
    system_->set_receiver_effect(effect_);
    if (!glsl300()) system_->set_selection_limits({kMaxLights, kMaxCustomPolygonsGles2});
    scene_ = scene.get();
    director_->run_scene(std::move(scene));
    return skeleton;
  }
  void frame() {
    director_->tick(1 / 60.0f);
    ASSERT_TRUE(system_->last_status().ok()) << system_->last_status().message();
    ASSERT_TRUE(renderer_->last_status().ok()) << renderer_->last_status().message();
  }
  Px pixel(int x, int y) {
    auto p = device().read_pixels(target_, {x, y, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0) : Px{};
  }

  std::shared_ptr<const render::Effect> effect_;
  render::RenderTargetHandle target_;
  std::unique_ptr<engine::SceneRenderer> renderer_;
  std::unique_ptr<engine::Director> director_;
  engine::Scene* scene_ = nullptr;
  LightingSystem* system_ = nullptr;
};

// Left half: light colour (0.8, 0.6, 1.0) with dark colour (0.2, 0.4, 0.6); right half: white
// without a dark colour; both on the opaque texel (200, 100, 50). Straight alpha, so the dark
// alpha is 0: base.rgb = (1 − o.rgb) × dark.rgb + o.rgb × light.rgb on the left, o.rgb on the right.
TEST_P(SkeletonReceiverGpu, ADarkColourTintsByTheTwoColourFormula) {
  engine::SkeletonRenderer& skeleton =
      build({{"normal", "cc99ffff", "336699", 8, 16, 16, kSize}, {"normal", "ffffffff", "", 24, 16, 16, kSize}},
            {{200, 100, 50, 255}});
  const glm::vec3 o(200 / 255.0f, 100 / 255.0f, 50 / 255.0f), light(0.8f, 0.6f, 1.0f), dark(0.2f, 0.4f, 0.6f);
  const glm::vec3 tinted = (glm::vec3(1) - o) * dark + o * light;
  const struct {
    const char* name;
    bool lighting;
    float factor;  // unlit: the base colour; lit, no light in reach: the ambient term 0.4 × white
  } cases[] = {{"unlit", false, 1.0f}, {"ambient only", true, 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system_->set_lighting_on(c.lighting);
    frame();
    ASSERT_NE(skeleton.material_instance(), nullptr);
    EXPECT_EQ(skeleton.material_instance(),
              scene_->find("spine角色")->get_component<LightReceiver>()->instance().get());
    EXPECT_TRUE(*skeleton.material_instance()->macro("TWO_COLORED"));
    EXPECT_TRUE(*skeleton.material_instance()->macro("USE_LOCAL"));
    const Px left = pixel(4, 16), right = pixel(28, 16);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(left[k], tinted[k] * c.factor * 255.0f, 1.6f) << "left, channel " << k;
      EXPECT_NEAR(right[k], o[k] * c.factor * 255.0f, 1.6f) << "right, channel " << k;
    }
  }
}

// One white slot over the whole view under a point light of radius 6 at world (22, 12), ambient
// off, the node moved, turned and scaled: the lit disc is where the light is, with the vertex
// stage moving the vertices as with the CPU moving them.
TEST_P(SkeletonReceiverGpu, TheLightsSeeWorldPositionsThroughUseLocalAsOnTheCpu) {
  engine::SkeletonRenderer& skeleton = build({{"normal", "ffffffff", "", 0, 0, 40, 40}}, {{255, 255, 255, 255}});
  engine::Node& n = skeleton.node();
  n.set_position({16, 16, 0});
  n.set_rotation(30);
  n.set_scale({1.5f, 1.25f, 1});
  engine::Node& light = scene_->root().create_child("light");
  light.set_position({22, 12, 0});
  auto& source = light.add_component<LightSource>();
  source.set_inner_radius(4);
  source.set_outer_radius(6);
  system_->set_ambient_on(false);
  std::vector<Px> images[2];
  for (const bool batch : {false, true}) {
    skeleton.set_enable_batch(batch);
    frame();
    EXPECT_EQ(*skeleton.material_instance()->macro("USE_LOCAL"), !batch);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) images[batch].push_back(pixel(x, y));
  }
  EXPECT_EQ(images[0], images[1]);
  EXPECT_GT(images[0][12 * kSize + 22][0], 200) << "lit at the light";
  EXPECT_EQ(images[0][12 * kSize + 12][0], 0) << "dark 10 units away";
  EXPECT_EQ(images[0][20 * kSize + 22][0], 0) << "dark 8 units above";
}

INSTANTIATE_FOR_BOTH_FORMS(SkeletonReceiverGpu);

}  // namespace
}  // namespace orvanta::lighting
