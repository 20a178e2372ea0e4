// The camera component's render data: taken from its node's world transform and its stored
// values, with window cameras placed in the screen fit's viewport.
#include "engine/renderers/camera.h"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/core/director.h"
#include "engine/core/node.h"

namespace orvanta::engine {
namespace {

// Puts a camera under a moved and turned parent, so the tests can tell world values from the
// node's own local ones.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<Scene>("cameras");
    parent_ = &scene->root().create_child("Canvas");
    // A quarter turn takes the child's (10, 0) to (0, 10), and adding (600, 450) gives the world
    // position (600, 460).
    parent_->set_position({600, 450, 0});
    parent_->set_rotation(90);
    Node& n = parent_->create_child("Camera-2DUI");
    n.set_position({10, 0, 1000});
    camera_ = &n.add_component<Camera>();
    // Only the owning pointer moves, not the scene itself, so parent_ and camera_ stay valid while
    // director_ holds the scene.
    director_.run_scene(std::move(scene));
  }

  Director director_;
  Node* parent_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(CameraTest, ViewFollowsTheNodesWorldTransform) {
  const render::CameraView v = camera_->view(nullptr);
  EXPECT_TRUE(v.enabled);
  EXPECT_NEAR(v.position.x, 600, 1e-3f);  // (10, 0) turned by the parent's 90°
  EXPECT_NEAR(v.position.y, 460, 1e-3f);
  EXPECT_NEAR(v.position.z, 1000, 1e-3f);
  EXPECT_NEAR(v.rotation_z, std::numbers::pi_v<float> / 2, 1e-6f);
  // Moving the parent after a first view() shows that the next call reads the transform afresh:
  // with the parent at the origin, world x is the local 10.
  parent_->set_position({0, 0, 0});
  parent_->set_rotation(0);
  EXPECT_NEAR(camera_->view(nullptr).position.x, 10, 1e-4f);

  camera_->set_enabled(false);
  EXPECT_FALSE(camera_->view(nullptr).enabled);
}

TEST_F(CameraTest, StoredValuesBecomeRenderData) {
  camera_->set_ortho_height(450);
  camera_->set_clip_planes(0, 2000);
  camera_->set_priority(2);
  camera_->set_visibility(33554432u);
  // Bytes become fractions of 255: 51 / 255 = 0.2 and 102 / 255 = 0.4.
  camera_->set_clear_color({255, 51, 0, 102});
  const render::CameraView v = camera_->view(nullptr);
  EXPECT_EQ(v.ortho_half_height, 450);
  EXPECT_EQ(v.near_plane, 0);
  EXPECT_EQ(v.far_plane, 2000);
  EXPECT_EQ(v.priority, 2);
  EXPECT_EQ(v.visibility, 33554432u);
  EXPECT_EQ(v.clear_color, glm::vec4(1.0f, 0.2f, 0.0f, 0.4f));

  struct Case {
    CameraClearFlags flags;
    std::uint32_t bits;
  };
  // SolidColor and Skybox are expected to give the same bits.
  for (const Case& c : {Case{CameraClearFlags::DontClear, 0u}, Case{CameraClearFlags::DepthOnly, 6u},
                        Case{CameraClearFlags::SolidColor, 7u}, Case{CameraClearFlags::Skybox, 7u}}) {
    camera_->set_clear_flags(c.flags);
    EXPECT_EQ(camera_->view(nullptr).clear_flags, c.bits) << static_cast<int>(c.flags);
  }
}

TEST_F(CameraTest, WindowCamerasDrawInTheFitsViewportRenderTexturesInTheirWhole) {
  ScreenFit fit;
  fit.window_size = {1000, 500};
  // As fractions of the window the viewport is x 100 / 1000 = 0.1, y 50 / 500 = 0.1, and 0.8 on
  // both sides, so the half-width rect becomes 0.5 × 0.8 = 0.4 wide.
  fit.viewport = {100, 50, 800, 400};  // a fit that leaves a border
  camera_->set_rect({0.5f, 0, 0.5f, 1});
  const render::Viewport w = camera_->view(&fit).viewport;
  EXPECT_FLOAT_EQ(w.x, 0.5f);   // 0.1 + 0.5 × 0.8
  EXPECT_FLOAT_EQ(w.y, 0.1f);
  EXPECT_FLOAT_EQ(w.width, 0.4f);
  EXPECT_FLOAT_EQ(w.height, 0.8f);

  // With a target set, the same fit no longer counts: the width stays the stored 0.5 instead of
  // 0.4.
  camera_->set_target(render::RenderTargetHandle{7});
  const render::CameraView t = camera_->view(&fit);
  EXPECT_EQ(t.target.id, 7u);
  EXPECT_FLOAT_EQ(t.viewport.x, 0.5f);
  EXPECT_FLOAT_EQ(t.viewport.width, 0.5f);
}

// The input camera must agree with view() on position, height and mask, or touches would miss what
// is drawn.
TEST_F(CameraTest, InputSeesWhatTheCameraDraws) {
  camera_->set_ortho_height(450);
  camera_->set_visibility(33554432u);
  const OrthoCamera input = camera_->input_camera();
  EXPECT_NEAR(input.position.x, 600, 1e-3f);
  EXPECT_NEAR(input.position.y, 460, 1e-3f);
  EXPECT_EQ(input.ortho_height, 450);
  EXPECT_EQ(input.visibility, 33554432u);
}

}  // namespace
}  // namespace orvanta::engine
