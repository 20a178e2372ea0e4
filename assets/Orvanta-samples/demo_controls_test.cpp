// The on-screen controls at work in the stored scene, driven through the engine's pointer input as
// a user clicks them: each switch reaches the lighting system (or the debug view) and shows its
// state, the area buttons glide the game camera (and with it the shadow camera) through the areas
// with wrap-around, and the frame-rate label is rewritten once its interval has passed. The
// light-budget switch, made at run time, shows below the five while the inspector is open or the
// view is on, and a saved scene holds none of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "assets/Orvanta-samples/budget_controls.h"
#include "assets/Orvanta-samples/demo_behaviours.h"
#include "assets/Orvanta-samples/demo_controller.h"
#include "assets/Orvanta-samples/light_inspector.h"
#include "assets/Orvanta-samples/panel_button.h"
#include "assets/Orvanta-samples/scene_saving.h"
#include "assets/Orvanta-samples/test_support/loaded_scene.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/boot/engine_host.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/native/image_io.h"
#include "engine/platform/native/native_engine.h"
#include "engine/renderers/label.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/widget.h"

namespace orvanta {
namespace {

using app::DemoSwitch;

// The fixture's window is half the design size: window pixel = design pixel × 0.5.
constexpr float kScale = 0.5f;

// A panel's centre in window pixels, from its design offsets to the top-left corner.
glm::vec2 top_left_panel(float left, float top, glm::vec2 size) {
  return glm::vec2(left + size.x / 2, top + size.y / 2) * kScale;
}
const glm::vec2 kSwitchSize(182.271f, 40);
const glm::vec2 kNext = glm::vec2(600 + 156.941f, 900 - 23.204f - 30) * kScale;
const glm::vec2 kPre = glm::vec2(600 - 158.6045f, 900 - 23.204f - 30) * kScale;

class DemoControls : public testing::LoadedScene {
 protected:
  void SetUp() override {
    LoadedScene::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    controller_ = app::DemoController::of(*engine_->scene());
    ASSERT_NE(controller_, nullptr);
    system_ = app::find_lighting_system(*engine_->scene());
    ASSERT_NE(system_, nullptr);
  }
  bool click(glm::vec2 at) {
    const bool taken = engine_->host().pointer(0, 0, at);
    engine_->host().pointer(2, 0, at);
    return taken;
  }
  void frames(float seconds) {
    for (float t = 0; t < seconds; t += platform::kFrameSeconds) ASSERT_TRUE(engine_->frame());
  }
  engine::Node& node(const std::string& path) {
    engine::Node* n = engine_->scene()->find(path);
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  glm::vec2 world_xy(const std::string& path) { return glm::vec2(node(path).world_position()); }
  // Within float rounding of the node's world transform.
  void expect_at(const std::string& path, glm::vec2 expected) {
    const glm::vec2 at = world_xy(path);
    EXPECT_NEAR(at.x, expected.x, 1e-3) << path;
    EXPECT_NEAR(at.y, expected.y, 1e-3) << path;
  }

  app::DemoController* controller_ = nullptr;
  lighting::LightingSystem* system_ = nullptr;
};

TEST_F(DemoControls, EachSwitchReachesWhatItsLabelNamesAndShowsItsState) {
  struct Case {
    const char* panel;
    float top;
    DemoSwitch which;
    std::function<bool(const lighting::LightingSystem&, engine::Scene&)> state;
  };
  const Case cases[] = {
      {"item-debug[1]", 70.893f, DemoSwitch::Lighting, [](auto& s, auto&) { return s.lighting_on(); }},
      {"item-debug-003", 116.218f, DemoSwitch::Ambient, [](auto& s, auto&) { return s.ambient_on(); }},
      {"item-debug-001", 162.128f, DemoSwitch::NormalMaps, [](auto& s, auto&) { return s.normal_maps_on(); }},
      {"item-debug-002", 207.885f, DemoSwitch::Shadows, [](auto& s, auto&) { return s.enable_shadow(); }},
      {"item-debug-004", 254.591f, DemoSwitch::DebugView,
       [](auto&, engine::Scene& scene) { return scene.find("Canvas/UI2D/shadowMapRT-debug")->active(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    auto* sprite = node(std::string("Canvas/UI2D/") + c.panel).get_component<engine::Sprite>();
    ASSERT_NE(sprite, nullptr);
    const engine::Color on_colour = sprite->color();
    const bool at_start = c.which != DemoSwitch::DebugView;
    EXPECT_EQ(c.state(*system_, *engine_->scene()), at_start);
    EXPECT_EQ(controller_->switches().get(c.which), at_start);

    EXPECT_TRUE(click(top_left_panel(25.2125f, c.top, kSwitchSize)));
    EXPECT_EQ(c.state(*system_, *engine_->scene()), !at_start);
    EXPECT_EQ(controller_->switches().get(c.which), !at_start);
    EXPECT_NE(sprite->color(), on_colour) << "the panel shows the change";
    ASSERT_TRUE(engine_->frame());

    EXPECT_TRUE(click(top_left_panel(25.2125f, c.top, kSwitchSize)));
    EXPECT_EQ(c.state(*system_, *engine_->scene()), at_start);
    EXPECT_EQ(sprite->color(), on_colour);
  }
}

// The light-budget switch: not made at start (the stored panel is the scene's, its five switches
// where they were); the key I shows it below the fifth switch in that switch's look, off; a click
// turns the view on and the legend shows; closing the inspector leaves the switch while the view is
// on; B turns it off and the switch goes with the inspector closed. A saved scene holds neither
// panel, and the scene is as before afterwards.
TEST_F(DemoControls, TheBudgetSwitchShowsBelowTheFiveWhileTheInspectorOrTheViewAsksForIt) {
  engine::Node& panel = node("Canvas/UI2D");
  const std::size_t stored_children = panel.children().size();
  EXPECT_EQ(app::LightBudgetControls::of(*engine_->scene()), nullptr);
  frames(0.05f);
  EXPECT_EQ(app::LightBudgetControls::of(*engine_->scene()), nullptr) << "nothing made until asked for";
  EXPECT_FALSE(system_->budget_view());

  boot::EngineHost& host = engine_->host();
  ASSERT_TRUE(host.key_down("i"));
  ASSERT_TRUE(engine_->frame());
  app::LightBudgetControls* controls = app::LightBudgetControls::of(*engine_->scene());
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(controls->switch_node().active_in_hierarchy());
  EXPECT_FALSE(controls->legend().active_in_hierarchy());
  // The fifth switch's size, frame and label style, one step of the column further down.
  engine::Node& fifth = node("Canvas/UI2D/item-debug-004");
  engine::Node& sixth = controls->switch_node();
  EXPECT_EQ(sixth.get_component<engine::UITransform>()->content_size(),
            fifth.get_component<engine::UITransform>()->content_size());
  EXPECT_EQ(sixth.get_component<engine::Widget>()->margins().left,
            fifth.get_component<engine::Widget>()->margins().left);
  EXPECT_NEAR(sixth.get_component<engine::Widget>()->margins().top - 254.591f, (254.591f - 70.893f) / 4, 1e-3);
  const auto* label = sixth.find_child("la")->get_component<engine::Label>();
  const auto* stored_label = fifth.find_child("la")->get_component<engine::Label>();
  EXPECT_EQ(label->string(), app::kBudgetSwitchText);
  EXPECT_EQ(sixth.get_component<engine::Sprite>()->sprite_frame_ref().uuid,
            fifth.get_component<engine::Sprite>()->sprite_frame_ref().uuid);
  const engine::Color off_look = sixth.get_component<engine::Sprite>()->color();
  EXPECT_NE(off_look, fifth.get_component<app::PanelButton>()->panel_color_on()) << "the view is off: the off look";

  EXPECT_TRUE(click(top_left_panel(25.2125f, app::kBudgetSwitchTop, kSwitchSize)));
  EXPECT_TRUE(system_->budget_view());
  EXPECT_EQ(sixth.get_component<engine::Sprite>()->color(), fifth.get_component<app::PanelButton>()->panel_color_on());
  engine::TextStyle stored_style = stored_label->style();
  stored_style.color = label->style().color;
  EXPECT_EQ(label->style(), stored_style) << "the stored labels' font, size and alignment";
  EXPECT_EQ(label->color(), fifth.get_component<app::PanelButton>()->label_color_on());
  ASSERT_TRUE(host.key_down("i"));  // closed; the view stays on, and with it the switch
  ASSERT_TRUE(engine_->frame());
  EXPECT_FALSE(app::LightInspector::of(*engine_->scene())->open());
  EXPECT_TRUE(sixth.active_in_hierarchy());
  EXPECT_TRUE(controls->legend().active_in_hierarchy());

  auto text = app::save_demo_scene(*engine_->scene(), host.classes());
  ASSERT_TRUE(text) << text.message();
  EXPECT_EQ(text->find(app::kBudgetControlsNodeName), std::string::npos);
  EXPECT_EQ(text->find(app::kInspectorNodeName), std::string::npos);
  EXPECT_EQ(text->find(app::kBudgetSwitchText), std::string::npos);
  EXPECT_EQ(panel.children().size(), stored_children + 2) << "both panels back after the save";
  EXPECT_EQ(app::LightBudgetControls::of(*engine_->scene()), controls);

  ASSERT_TRUE(host.key_down("B"));
  EXPECT_FALSE(system_->budget_view());
  ASSERT_TRUE(engine_->frame());
  EXPECT_FALSE(sixth.active_in_hierarchy());
  EXPECT_FALSE(controls->legend().active_in_hierarchy());
  EXPECT_EQ(sixth.get_component<engine::Sprite>()->color(), off_look);
}

TEST_F(DemoControls, APressReleasedOffThePanelDoesNotClick) {
  const glm::vec2 shadows = top_left_panel(25.2125f, 207.885f, kSwitchSize);
  EXPECT_TRUE(engine_->host().pointer(0, 0, shadows));
  engine_->host().pointer(1, 0, shadows + glm::vec2(0, 100));
  engine_->host().pointer(2, 0, shadows + glm::vec2(0, 100));
  EXPECT_TRUE(system_->enable_shadow());
}

TEST_F(DemoControls, AreaButtonsGlideTheCamerasThroughTheAreasAndWrap) {
  const std::string areas = "Canvas/GameObjects/";
  ASSERT_EQ(controller_->area_count(), 8);
  EXPECT_EQ(world_xy("CameraGame"), glm::vec2(600, 450));

  EXPECT_TRUE(click(kNext));
  frames(0.1f);
  const glm::vec2 midway = world_xy("CameraGame");
  EXPECT_GT(midway.y, 450.0f);
  EXPECT_LT(midway.y, 450.0f + 1011.532f);
  frames(app::kGlideSeconds);
  EXPECT_EQ(controller_->area(), 1);
  const glm::vec2 area1 = world_xy(areas + "area_参数化规则");
  EXPECT_NEAR(area1.x, 600 + 3.531f, 1e-3);
  EXPECT_NEAR(area1.y, 450 + 1011.532f, 1e-3);
  expect_at("CameraGame", area1);
  expect_at("LightSystemKeep/OrvantaShadowCamera", area1);  // the shadow camera follows

  // Back twice: area 0, then round to the last area.
  EXPECT_TRUE(click(kPre));
  EXPECT_TRUE(click(kPre));
  frames(app::kGlideSeconds + 0.05f);
  EXPECT_EQ(controller_->area(), 7);
  expect_at("CameraGame", world_xy(areas + "area_光源掩码测试"));
  EXPECT_TRUE(click(kNext));
  frames(app::kGlideSeconds + 0.05f);
  EXPECT_EQ(controller_->area(), 0);
  expect_at("CameraGame", world_xy(areas + "area_开始"));
}

// Keys through the host, as the page hands them over: the arrows step like the buttons, digits
// go straight to an area, letters flip the switches; keys without a use are not taken.
TEST_F(DemoControls, KeysReachTheControllerThroughTheHost) {
  boot::EngineHost& host = engine_->host();
  EXPECT_TRUE(host.key_down("ArrowLeft"));
  EXPECT_EQ(controller_->area(), 7);
  EXPECT_TRUE(host.key_down("ArrowRight"));
  EXPECT_EQ(controller_->area(), 0);
  EXPECT_TRUE(host.key_down("6"));
  frames(app::kGlideSeconds + 0.05f);
  EXPECT_EQ(controller_->area(), 5);
  expect_at("CameraGame", world_xy("Canvas/GameObjects/area_点光源阴影"));
  EXPECT_TRUE(host.key_down("s"));
  EXPECT_FALSE(system_->enable_shadow());
  EXPECT_TRUE(host.key_down("D"));
  EXPECT_TRUE(node("Canvas/UI2D/shadowMapRT-debug").active());
  EXPECT_FALSE(host.key_down("q"));
  EXPECT_FALSE(host.key_down("9"));
}

// A drag moves the light to the world point under the pointer, whatever the camera's place: here
// the camera stands over area 1 and the light keeps the offset at which it was grabbed.
TEST_F(DemoControls, DraggedLightFollowsThePointerInTheMovedCamerasWorld) {
  controller_->go_to_area(1);
  frames(app::kGlideSeconds + 0.05f);
  const std::string light = "Canvas/GameObjects/参数化光源-规则形状-003";
  const glm::vec2 camera = world_xy("CameraGame"), start = world_xy(light);
  // The light's centre on screen (y down), and a grab point a little off it.
  const glm::vec2 centre((start.x - camera.x) * kScale + kWidth / 2.0f, kHeight / 2.0f - (start.y - camera.y) * kScale);
  const glm::vec2 grab = centre + glm::vec2(6, -4);
  boot::EngineHost& host = engine_->host();
  ASSERT_TRUE(host.pointer(0, 0, grab));
  host.pointer(1, 0, grab + glm::vec2(40, 20));
  host.pointer(1, 0, grab + glm::vec2(60, 30));
  host.pointer(2, 0, grab + glm::vec2(60, 30));
  // 60 pixels right and 30 down at half scale: 120 world units right, 60 down.
  expect_at(light, start + glm::vec2(120, -60));
  EXPECT_EQ(controller_->area(), 1);
}

// The raptor is grabbed anywhere within its bounds, here at its neck, outside the free light that
// overlaps its legs; the head bone's marker and the two lights under it go where it goes.
TEST_F(DemoControls, DraggedCharacterCarriesItsHeadLights) {
  controller_->go_to_area(6);
  frames(app::kGlideSeconds + 0.05f);
  const std::string character = "Canvas/GameObjects/spine角色";
  const std::string beam = character + "/障碍物-004/参数化光源-自定义形状5", sector = character + "/障碍物-004/点光源3";
  const glm::vec2 camera = world_xy("CameraGame");
  const glm::vec2 start = world_xy(character), beam_start = world_xy(beam), sector_start = world_xy(sector);
  // Within the character's bounds, above the free light's box (it reaches 245 units up).
  const glm::vec2 neck = start + glm::vec2(35, 400);
  const glm::vec2 grab((neck.x - camera.x) * kScale + kWidth / 2.0f, kHeight / 2.0f - (neck.y - camera.y) * kScale);
  boot::EngineHost& host = engine_->host();
  ASSERT_TRUE(host.pointer(0, 0, grab));
  host.pointer(1, 0, grab + glm::vec2(-30, 50));
  host.pointer(2, 0, grab + glm::vec2(-30, 50));
  const glm::vec2 moved(-60, -100);  // 30 pixels left and 50 down at half scale
  expect_at(character, start + moved);
  expect_at(beam, beam_start + moved);
  expect_at(sector, sector_start + moved);
  expect_at("Canvas/GameObjects/参数化光源-规则形状-007", glm::vec2(600 + 958.544f, 450 + 807.914f));
}

// The debug view moves in the interface camera's world; the panels over it keep their clicks, and
// a drag that ends over a panel does not click it.
TEST_F(DemoControls, DebugViewDragsUnderThePanelsAndNeverClicksThem) {
  controller_->toggle(DemoSwitch::DebugView);
  ASSERT_TRUE(engine_->frame());
  const std::string view = "Canvas/UI2D/shadowMapRT-debug";
  const glm::vec2 start = world_xy(view);
  EXPECT_TRUE(click(kPre));  // over the debug view: the button takes it
  EXPECT_EQ(controller_->area(), 7);
  expect_at(view, start);

  boot::EngineHost& host = engine_->host();
  const glm::vec2 grab = kNext + glm::vec2(0, -100);  // above the next button, on the view
  ASSERT_TRUE(host.pointer(0, 0, grab));
  host.pointer(1, 0, kNext);
  host.pointer(2, 0, kNext);
  expect_at(view, start + glm::vec2(0, -100 / kScale));
  EXPECT_EQ(controller_->area(), 7) << "the release over the next button is the drag's";
}

// The behaviours move their nodes from the stored pose, within their bounds, and hold them where
// they are once disabled.
TEST_F(DemoControls, BehavioursSwayAndBreatheFromTheStoredPose) {
  engine::Node& both = node("Canvas/GameObjects/障碍物-001");
  const float stored_rotation = both.rotation();
  const glm::vec3 stored_scale = both.scale();
  float widest = 0, largest = 0;
  for (int i = 0; i < 90; ++i) {
    ASSERT_TRUE(engine_->frame());
    widest = std::max(widest, std::abs(both.rotation() - stored_rotation));
    largest = std::max(largest, std::abs(both.scale().x / stored_scale.x - 1));
  }
  EXPECT_GT(widest, 1.0f);
  EXPECT_LE(widest, 20.0f + 1e-3f);  // at most twice the sway's reach from a pose mid-swing
  EXPECT_GT(largest, 0.02f);
  EXPECT_LE(largest, 0.25f);
  app::set_demo_behaviours_enabled(engine_->scene()->root(), false);
  const float held = both.rotation();
  frames(0.2f);
  EXPECT_EQ(both.rotation(), held);
}

// Shown, the debug view paints the shadows in the map in their lights' colours over near black,
// not its white sprite image: area 0's boxes cast coloured shadows from its three point lights.
TEST_F(DemoControls, DebugViewShowsTheShadowMapInLightColours) {
  controller_->toggle(DemoSwitch::DebugView);
  frames(0.05f);
  auto image = engine_->read_window();
  ASSERT_TRUE(image) << image.message();
  int white = 0, dark = 0, coloured = 0;
  // Within the view, clear of the panels: design x 900 to 1200, y 520 to 800 from the top-left.
  for (int y = 260; y < 400; ++y)
    for (int x = 450; x < 600; ++x) {
      const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
      if (lo > 240) ++white;
      if (hi < 30) ++dark;
      if (hi - lo > 60) ++coloured;
    }
  EXPECT_EQ(white, 0);
  EXPECT_GT(dark, 0);
  EXPECT_GT(coloured, 100);
  if (const char* out = std::getenv("ORVANTA_DEBUG_VIEW_PNG")) (void)platform::write_png(out, kWidth, kHeight, image->rgba);
}

TEST_F(DemoControls, FrameRateLabelReadsZeroUntilItsIntervalHasPassed) {
  auto* label = node("Canvas/UI2D/item-debug/fps").get_component<engine::Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->string(), "FPS:0");
  frames(0.2f);
  EXPECT_EQ(label->string(), "FPS:0");
  frames(0.06f);
  EXPECT_EQ(label->string(), "FPS:60");
}

}  // namespace
}  // namespace orvanta
