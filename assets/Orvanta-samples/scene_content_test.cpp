// The stored demonstration scene, loaded from the built front end and drawn by the native engine:
// what it stores is in step with what its components derive, and its areas show what their
// labels promise.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_scene.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_transform.h"
#include "engine/platform/native/native_engine.h"

namespace orvanta {
namespace {

using lighting::LightSource;

// A small window keeps the software GPU quick; the view shows the 1200 × 900 design area scaled.
constexpr int kWidth = 480, kHeight = 360;
constexpr double kScale = kWidth / 1200.0;

class SceneContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(std::string(ORVANTA_WEB_MOBILE) + "/src/settings.json")) return;
    auto engine = platform::NativeEngine::open(ORVANTA_WEB_MOBILE, kWidth, kHeight, app::demo_application());
    ASSERT_TRUE(engine) << engine.message();
    engine_ = std::move(*engine);
    auto scene = engine_->load_launch_scene();
    ASSERT_TRUE(scene) << scene.message();
    engine_->run(std::move(*scene));
    ASSERT_TRUE(engine_->frame());
  }
  static void TearDownTestSuite() { engine_.reset(); }
  void SetUp() override {
    if (!engine_) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  }

  static engine::Node& node(const std::string& path) {
    engine::Node* n = engine_->scene()->find(path);
    if (!n) ADD_FAILURE() << "no node " << path;
    return *n;
  }
  static void collect_lights(engine::Node& n, std::vector<LightSource*>& out) {
    if (auto* l = n.get_component<LightSource>()) out.push_back(l);
    for (engine::Node* c : n.children()) collect_lights(*c, out);
  }
  // The window after one frame with the camera over area `index`.
  static platform::Image draw_area(int index) {
    auto centre = app::area_centre(engine_->scene(), index);
    EXPECT_TRUE(centre) << centre.message();
    EXPECT_TRUE(app::move_game_camera(engine_->scene(), *centre));
    EXPECT_TRUE(engine_->frame());
    auto image = engine_->read_window();
    EXPECT_TRUE(image) << image.message();
    return *image;
  }
  // The window pixel that shows GameObjects point p while the camera is over area `index`.
  static std::array<int, 3> pixel_at(const platform::Image& image, int index, glm::vec2 p) {
    const glm::vec2 c = *app::area_centre(engine_->scene(), index);
    const int x = static_cast<int>(std::lround(kWidth / 2.0 + (p.x - c.x) * kScale));
    const int y = static_cast<int>(std::lround(kHeight / 2.0 - (p.y - c.y) * kScale));
    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
  }

  static inline std::unique_ptr<platform::NativeEngine> engine_;
};

TEST_F(SceneContent, EveryLightStoresTheExtentItsShapeGives) {
  std::vector<LightSource*> lights;
  collect_lights(engine_->scene()->root(), lights);
  EXPECT_GE(lights.size(), 19u);
  for (LightSource* light : lights) {
    const auto* t = light->node().get_component<engine::UITransform>();
    ASSERT_NE(t, nullptr) << light->node().path();
    const lighting::LightExtent e = light->extent(t->content_size());
    EXPECT_NEAR(t->content_size().width, e.size.width, 1e-3) << light->node().path();
    EXPECT_NEAR(t->content_size().height, e.size.height, 1e-3) << light->node().path();
    EXPECT_NEAR(t->anchor_point().x, e.anchor.x, 1e-5) << light->node().path();
    EXPECT_NEAR(t->anchor_point().y, e.anchor.y, 1e-5) << light->node().path();
  }
}

// Area 7: the left light (mask 3) lights the left gecko (layer 2) and the ground (layer 1) but not
// the right gecko (layer 4); the right light (mask 5) the right gecko and the ground but not the
// left gecko. Each light is moved over the other light's gecko, as a user would drag it, and the
// frame with the light is compared with the frame without it.
TEST_F(SceneContent, AreaSevenMasksDecideWhichGeckoEachLightReaches) {
  const std::string go = "Canvas/GameObjects/";
  engine::Node& left_light = node(go + "参数化光源-规则形状-008");
  engine::Node& right_light = node(go + "参数化光源-规则形状-009");
  const glm::vec3 left_home = left_light.position(), right_home = right_light.position();
  const glm::vec2 left_gecko(node(go + "gecko-002").position()), right_gecko(node(go + "gecko-003").position());
  const glm::vec2 ground_offset(-100, 0);  // beside the gecko's body, within the light's shape
  // With normal maps off every lit pixel takes the light's full colour, whatever its relief.
  auto* system = node("LightSystemKeep/Lighting2DSystem").get_component<lighting::LightingSystem>();
  ASSERT_NE(system, nullptr);
  system->set_normal_maps_on(false);

  struct Case {
    engine::Node* light;
    glm::vec2 over;   // the gecko it is moved onto
    bool lights_it;   // whether that gecko's receive layer shares a bit with the light's mask
  };
  const Case cases[] = {{&left_light, left_gecko, true},
                        {&left_light, right_gecko, false},
                        {&right_light, right_gecko, true},
                        {&right_light, left_gecko, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.light->name() + " over the gecko at x " + std::to_string(c.over.x));
    left_light.set_position({left_home.x, left_home.y - 2000, 0});  // both out of the way
    right_light.set_position({right_home.x, right_home.y - 2000, 0});
    c.light->set_position({c.over.x, c.over.y, 0});
    const platform::Image with = draw_area(7);
    c.light->set_position({c.over.x, c.over.y - 2000, 0});
    const platform::Image without = draw_area(7);
    const auto gecko_with = pixel_at(with, 7, c.over), gecko_without = pixel_at(without, 7, c.over);
    const auto ground_with = pixel_at(with, 7, c.over + ground_offset);
    const auto ground_without = pixel_at(without, 7, c.over + ground_offset);
    int gecko_gain = 0, ground_gain = 0;
    for (int k = 0; k < 3; ++k) {
      gecko_gain += gecko_with[k] - gecko_without[k];
      ground_gain += ground_with[k] - ground_without[k];
    }
    EXPECT_GT(ground_gain, 20) << "the ground (layer 1) is lit by both lights";
    if (c.lights_it) EXPECT_GT(gecko_gain, 20);
    else EXPECT_EQ(gecko_gain, 0);
  }
  left_light.set_position(left_home);
  right_light.set_position(right_home);
  system->set_normal_maps_on(true);
}

}  // namespace
}  // namespace orvanta
