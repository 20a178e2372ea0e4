// The interface's components inside a running scene: a canvas and its panel tree, read from the
// scene format, laid out by the frame's layout step, and laid out again after window resizes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene_format.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/view.h"
#include "engine/ui/widget.h"

namespace orvanta::engine {
namespace {

// Matches the canvas stored in kPanels: 600, 450 is the middle of 1200 × 900, so in a 1200 × 900
// window the canvas already sits where its widget puts it.
constexpr DesignResolution kDesign{1200, 900, ResolutionPolicy::FixedHeight};

// A cut of the demonstration's panel tree, as stored: the canvas stretched by its widget, UI2D on
// all four sides, one switch with its label, the two area buttons and the debug view's markers.
const char* const kPanels = R"({
  "format": "orvanta.scene",
  "version": 1,
  "name": "Scene_Orvanta",
  "nodes": [
    {
      "name": "Canvas",
      "layer": 33554432,
      "position": [600, 450, 0],
      "components": [
        {"__type__": "cc.UITransform", "_contentSize": [1200, 900]},
        {"__type__": "cc.Canvas"},
        {"__type__": "cc.Widget", "_alignFlags": 45}
      ],
      "children": [
        {
          "name": "UI2D",
          "layer": 33554432,
          "components": [
            {"__type__": "cc.UITransform", "_contentSize": [1200, 900]},
            {"__type__": "cc.Widget", "_alignFlags": 45}
          ],
          "children": [
            {
              "name": "shadowMapRT-debug",
              "layer": 33554432,
              "active": false,
              "position": [435.625, -252.78, 0],
              "components": [{"__type__": "cc.UITransform", "_contentSize": [1624, 750]}],
              "children": [
                {
                  "name": "SpriteSplash-007",
                  "layer": 33554432,
                  "components": [
                    {"__type__": "cc.UITransform", "_contentSize": [30, 30]},
                    {"__type__": "cc.Widget", "_alignFlags": 33}
                  ]
                }
              ]
            },
            {
              "name": "item-debug",
              "layer": 33554432,
              "components": [
                {"__type__": "cc.UITransform", "_contentSize": [137.802, 40]},
                {"__type__": "cc.Widget", "_alignFlags": 9, "_left": 25.111, "_top": 16.277}
              ]
            },
            {
              "name": "item-debug",
              "layer": 33554432,
              "components": [
                {"__type__": "cc.UITransform", "_contentSize": [182.271, 40]},
                {"__type__": "cc.Widget", "_alignFlags": 9, "_left": 25.213, "_top": 70.893}
              ],
              "children": [
                {
                  "name": "la",
                  "layer": 33554432,
                  "components": [
                    {"__type__": "cc.UITransform"},
                    {
                      "__type__": "cc.Widget",
                      "_alignFlags": 45,
                      "_left": 10,
                      "_right": 10,
                      "_top": 4,
                      "_bottom": 4
                    }
                  ]
                }
              ]
            },
            {
              "name": "pre",
              "layer": 33554432,
              "components": [
                {"__type__": "cc.UITransform", "_contentSize": [280, 60]},
                {
                  "__type__": "cc.Widget",
                  "_alignFlags": 20,
                  "_bottom": 23.204,
                  "_horizontalCenter": -158.6045
                }
              ]
            },
            {
              "name": "next",
              "layer": 33554432,
              "components": [
                {"__type__": "cc.UITransform", "_contentSize": [280, 60]},
                {
                  "__type__": "cc.Widget",
                  "_alignFlags": 20,
                  "_bottom": 23.204,
                  "_horizontalCenter": 156.941
                }
              ]
            }
          ]
        }
      ]
    }
  ]
}
)";

// Gives each test its own scene, view and director, with the layout step installed. The
// constructor calls no tick, so a test has to run a frame itself before it expects aligned
// positions.
class PanelTreeTest : public ::testing::Test {
 protected:
  PanelTreeTest() {
    // Has to come before load_scene, which looks up the "__type__" names of kPanels in this
    // registry.
    register_ui_classes(classes);
    Result<std::unique_ptr<Scene>> loaded = load_scene(kPanels, classes, nullptr);
    if (!loaded) ADD_FAILURE() << loaded.message();
    // Taken before the move below: moving the unique_ptr hands ownership to the director but
    // leaves the Scene at the same address.
    scene = loaded->get();
    install_ui_layout(director, view);
    director.run_scene(std::move(*loaded));
  }

  // Looks a node up by its path from the scene's top. An index picks among siblings of the same
  // name, counted from 0: "item-debug[1]" is the second one.
  Node& node(const char* path) {
    Node* n = scene->find(path);
    if (!n) ADD_FAILURE() << "no node " << path;
    return *n;
  }
  static glm::vec2 pos(const Node& n) { return glm::vec2(n.position()); }
  // Needs a UITransform on the node, which every node in kPanels has.
  static glm::vec2 size(const Node& n) {
    const Size s = n.get_component<UITransform>()->content_size();
    return {s.width, s.height};
  }
  // Resizing only replaces the view's fit and raises its generation; nodes move in the tick that
  // follows, when the layout step compares generations.
  void resize_and_frame(glm::vec2 window) {
    view.resize(window);
    director.tick(1.0f / 60);
  }
  // Compares with a tolerance, since the expected values come from float sums of decimal margins
  // and half sizes.
  void expect_near(glm::vec2 actual, glm::vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  }

  ClassRegistry classes;
  // Declared before the director and so destroyed after it: the installed layout step holds a
  // reference to this view.
  View view{kDesign, {1200, 900}};
  Director director;
  // Not owning; the director holds the scene once run_scene has taken it.
  Scene* scene = nullptr;
};

// At this size the scale is 1 and the visible origin is 0, so the expected values follow from the
// stored margins and sizes alone.
TEST_F(PanelTreeTest, FirstFramePlacesEverythingFor1200By900) {
  director.tick(1.0f / 60);
  expect_near(pos(node("Canvas")), {600, 450}, "canvas centred on the view");
  expect_near(size(node("Canvas/UI2D")), {1200, 900}, "UI2D covers the view");
  // Measured from UI2D's centre: left edge -600 plus the margin plus half the width of 137.802,
  // and top edge 450 less the margin less half the height of 40.
  expect_near(pos(node("Canvas/UI2D/item-debug")), {-600 + 25.111f + 68.901f, 450 - 16.277f - 20}, "fps panel");
  // The same sum for the second panel: -600 + 25.213 + 91.1355 = -483.6515 and 450 - 70.893 - 20 =
  // 359.107.
  expect_near(pos(node("Canvas/UI2D/item-debug[1]")), {-483.6515f, 359.107f}, "lighting switch");
  // Stretched between opposite margins: 182.271 - 10 - 10 = 162.271 wide and 40 - 4 - 4 = 32 high.
  // Equal margins on both sides leave it centred at 0, 0.
  expect_near(size(node("Canvas/UI2D/item-debug[1]/la")), {162.271f, 32}, "its label");
  expect_near(pos(node("Canvas/UI2D/item-debug[1]/la")), {0, 0}, "its label");
  // The horizontal offset counts from the parent's centre; vertically, -450 + 23.204 + 30 =
  // -396.796.
  expect_near(pos(node("Canvas/UI2D/pre")), {-158.6045f, -396.796f}, "previous area");
  expect_near(pos(node("Canvas/UI2D/next")), {156.941f, -396.796f}, "next area");
}

TEST_F(PanelTreeTest, PanelsFollowTheWindowEdgesOnResize) {
  director.tick(1.0f / 60);
  // The visible origin becomes (1200 - 1600) / 2 = -200, and half the visible width brings the
  // canvas centre back to -200 + 800 = 600.
  resize_and_frame({1600, 900});
  // The visible area widens on both sides of the design area: the canvas stays at its centre.
  expect_near(pos(node("Canvas")), {600, 450}, "canvas");
  expect_near(size(node("Canvas")), {1600, 900}, "canvas");
  expect_near(size(node("Canvas/UI2D")), {1600, 900}, "UI2D");
  // The parent's left edge moved from -600 to -800, so x drops by 200; the height is still 900 and
  // y stays.
  expect_near(pos(node("Canvas/UI2D/item-debug[1]")), {-683.6515f, 359.107f}, "switch keeps its corner distance");
  expect_near(pos(node("Canvas/UI2D/pre")), {-158.6045f, -396.796f}, "button stays centred");
  expect_near(size(node("Canvas/UI2D/item-debug[1]/la")), {162.271f, 32}, "label");

  // Now the visible origin is (1200 - 800) / 2 = +200, and 200 + 400 gives 600 again.
  resize_and_frame({400, 450});  // 800 × 900 design units at half scale
  expect_near(pos(node("Canvas")), {600, 450}, "canvas");
  // From the new left edge: -400 + 25.213 + 91.1355 = -283.6515.
  expect_near(pos(node("Canvas/UI2D/item-debug[1]")), {-283.6515f, 359.107f}, "switch");
  expect_near(pos(node("Canvas/UI2D/next")), {156.941f, -396.796f}, "button");
}

// Relies on the default align mode, since no widget in kPanels stores "_alignMode".
TEST_F(PanelTreeTest, ResizeModeAlignsOnlyAtStartAndOnResize) {
  director.tick(1.0f / 60);
  Node& pre = node("Canvas/UI2D/pre");
  // Moving the node does not mark its widget as pending, so the next frame has no reason to align
  // it.
  pre.set_position({0, 0, 0});  // a script moved it
  director.tick(1.0f / 60);
  expect_near(pos(pre), {0, 0}, "no realignment without a resize");
  // Only the width changes, which raises the generation; the button's offsets from the centre and
  // the bottom edge give the same position as before.
  resize_and_frame({1300, 900});
  expect_near(pos(pre), {-158.6045f, -396.796f}, "realigned by the resize");
}

// Runs one frame first, so both widgets have had their initial alignment and are no longer pending
// when their modes change.
TEST_F(PanelTreeTest, OnceAndAlwaysModes) {
  director.tick(1.0f / 60);
  Widget* once = node("Canvas/UI2D/pre").get_component<Widget>();
  Widget* always = node("Canvas/UI2D/next").get_component<Widget>();
  // Changing the mode does not set the widget pending again; otherwise ONCE would align once more
  // in the next frame.
  once->set_align_mode(WidgetAlignMode::Once);
  always->set_align_mode(WidgetAlignMode::Always);
  node("Canvas/UI2D/pre").set_position({0, 0, 0});
  node("Canvas/UI2D/next").set_position({0, 0, 0});
  resize_and_frame({1600, 900});
  expect_near(pos(node("Canvas/UI2D/pre")), {0, 0}, "ONCE ignores the resize");
  expect_near(pos(node("Canvas/UI2D/next")), {156.941f, -396.796f}, "ALWAYS realigns");
  // This frame comes without a resize, which tells ALWAYS apart from ON_WINDOW_RESIZE: both would
  // have passed the check above.
  node("Canvas/UI2D/next").set_position({0, 0, 0});
  director.tick(1.0f / 60);
  expect_near(pos(node("Canvas/UI2D/next")), {156.941f, -396.796f}, "ALWAYS realigns every frame");
}

// The marker's parent is stored inactive, so the first layout pass stops there and the marker's
// widget stays pending.
TEST_F(PanelTreeTest, InactiveWidgetsAlignWhenActivated) {
  director.tick(1.0f / 60);
  Node& marker = node("Canvas/UI2D/shadowMapRT-debug/SpriteSplash-007");
  expect_near(pos(marker), {0, 0}, "not aligned while its view is hidden");
  node("Canvas/UI2D/shadowMapRT-debug").set_active(true);
  director.tick(1.0f / 60);
  // The parent is 1624 × 750 and the marker 30 × 30: 812 - 15 = 797 and 375 - 15 = 360.
  expect_near(pos(marker), {797, 360}, "pinned to the debug view's top-right corner");
}

// Both components are switched off before the first tick, so the stored position and size are what
// must survive the resize.
TEST_F(PanelTreeTest, CanvasThatDoesNotAlignWithTheScreenStaysPut) {
  node("Canvas").get_component<Canvas>()->set_align_with_screen(false);
  // The widget has to go too: its parent is the scene's root, so it would stretch the canvas to
  // the visible area by itself.
  node("Canvas").get_component<Widget>()->set_enabled(false);
  resize_and_frame({1600, 900});
  expect_near(pos(node("Canvas")), {600, 450}, "canvas");
  expect_near(size(node("Canvas")), {1200, 900}, "canvas");
}

// Compares the whole text, so key order, indentation and number formatting count, as do omitted
// defaults: "la" stores no "_contentSize" because it has the default 100 × 100. No frame runs in
// between, as layout would change sizes.
TEST(UiSceneFormat, PanelTreeSavesBackAsStored) {
  ClassRegistry classes;
  register_ui_classes(classes);
  Result<std::unique_ptr<Scene>> loaded = load_scene(kPanels, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  Result<std::string> saved = save_scene(**loaded, classes);
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(*saved, kPanels);
}

// A field of the wrong type or outside its enum fails the whole load, and the message names the
// scene, the node path, the class and the field.
TEST(UiSceneFormat, WidgetFieldsAreChecked) {
  ClassRegistry classes;
  register_ui_classes(classes);
  const std::string text = R"({"format": "orvanta.scene", "version": 1, "name": "Scene_Orvanta", "nodes": [
    {"name": "Canvas", "children": [{"name": "UI2D", "children": [{"name": "pre", "components": [
      {"__type__": "cc.Widget", "_alignFlags": "x"}]}]}]}]})";
  Result<std::unique_ptr<Scene>> loaded = load_scene(text, classes, nullptr);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.message(), "Scene_Orvanta: Canvas/UI2D/pre: cc.Widget._alignFlags: expected an integer, got \"x\"");

  // Here the type is right but 3 is one past the last registered mode, so the message lists the
  // accepted values.
  const std::string bad_mode = R"({"format": "orvanta.scene", "version": 1, "name": "S", "nodes": [
    {"name": "pre", "components": [{"__type__": "cc.Widget", "_alignMode": 3}]}]})";
  Result<std::unique_ptr<Scene>> mode = load_scene(bad_mode, classes, nullptr);
  ASSERT_FALSE(mode);
  EXPECT_EQ(mode.message(),
            "S: pre: cc.Widget._alignMode: expected one of 0 (ONCE), 1 (ALWAYS), 2 (ON_WINDOW_RESIZE), got 3");
}

TEST(UiSceneFormat, UITransformDefaultsAreTheEngines) {
  UITransform transform;
  // A scene file may leave these fields out, so changing a default changes how stored scenes load.
  // With the anchor in the middle, the rect starts at -0.5 × 100 = -50 on both axes.
  EXPECT_EQ(transform.content_size(), (Size{100, 100}));
  EXPECT_EQ(transform.anchor_point(), glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(transform.local_rect(), (Rect{-50, -50, 100, 100}));
  Widget widget;
  EXPECT_EQ(widget.align_mode(), WidgetAlignMode::OnWindowResize);
}

}  // namespace
}  // namespace orvanta::engine
