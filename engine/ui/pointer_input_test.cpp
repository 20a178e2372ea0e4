// Pointer input: window pixels to world points, hit tests through rotated, scaled and anchored
// nodes, and delivery to the handler that takes a press.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

// The cameras in these tests have an ortho_height of 450, half the height given here, so a window
// 900 pixels high shows one world unit per pixel.
constexpr DesignResolution kDesign{1200, 900, ResolutionPolicy::FixedHeight};

// One row of the table: the pointer counts y down from the top of the window, the expected world
// point counts it up.
struct ScreenCase {
  glm::vec2 window;
  OrthoCamera camera;
  glm::vec2 pointer;
  glm::vec2 world;
};

TEST(ScreenToWorld, ThroughTheFitAndTheCamerasView) {
  const OrthoCamera ui_1200{{600, 450}, 450, layers::UI_2D};
  const OrthoCamera ui_1600{{800, 450}, 450, layers::UI_2D};
  // In a 1600 × 900 window the half width is 800, so this view runs from x -200 to 1400.
  const OrthoCamera game{{600, 450}, 450, layers::DEFAULT};
  // Its area in a 1200 × 900 window is 600 × 900 starting at x 600, which gives a half width of
  // 450 * 600 / 900 = 300.
  const OrthoCamera right_half{{0, 0}, 450, layers::DEFAULT, {0.5f, 0, 0.5f, 1}};
  const ScreenCase cases[] = {
      {{1200, 900}, ui_1200, {0, 0}, {0, 900}},  // top-left pixel: top-left of the view
      {{1200, 900}, ui_1200, {1200, 900}, {1200, 0}},
      {{1200, 900}, ui_1200, {600, 450}, {600, 450}},
      {{1600, 900}, ui_1600, {0, 0}, {0, 900}},
      {{1600, 900}, ui_1600, {1600, 900}, {1600, 0}},
      {{600, 450}, ui_1200, {300, 225}, {600, 450}},  // half scale, same area
      {{600, 450}, ui_1200, {0, 450}, {0, 0}},
      {{600, 450}, ui_1200, {600, 0}, {1200, 900}},
      {{1600, 900}, game, {0, 450}, {-200, 450}},  // the game camera sees 1600 units around x 600
      {{1600, 900}, game, {800, 0}, {600, 900}},
      {{1200, 900}, right_half, {900, 450}, {0, 0}},  // a camera on the right half of the window
      {{1200, 900}, right_half, {1200, 0}, {300, 450}},
  };
  for (const ScreenCase& c : cases) {
    // The fit is worked out for each row because the window size differs between rows.
    const glm::vec2 world = screen_to_world(fit_screen(c.window, kDesign), c.camera, c.pointer);
    EXPECT_NEAR(world.x, c.world.x, 1e-3) << c.window.x << "x" << c.window.y << " at " << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(world.y, c.world.y, 1e-3) << c.window.x << "x" << c.window.y << " at " << c.pointer.x << "," << c.pointer.y;
  }
  const ScreenFit fit = fit_screen({1200, 900}, kDesign);
  EXPECT_FALSE(camera_covers(fit, right_half, {300, 450}));
  EXPECT_TRUE(camera_covers(fit, right_half, {900, 450}));
}

// Adds a child with a rect centred on its position, which is relative to the parent. The layer is
// set on each node because the hit test looks at the node's own layer, not its parent's.
Node& rect_node(Node& parent, const char* name, glm::vec3 position, Size size, std::uint32_t layer = layers::UI_2D) {
  Node& n = parent.create_child(name);
  n.set_layer(layer);
  n.set_position(position);
  n.add_component<UITransform>().set_content_size(size);
  return n;
}

// panel ── child       a panel and a child drawn over it
// bar                  a later sibling turned a quarter round, drawn over the panel
// scaled ── small      a parent without a rect, scale 2
// corner               anchored at its lower-left corner
// hidden               inactive
// game                 on DEFAULT
class HitTestTest : public ::testing::Test {
 protected:
  HitTestTest() {
    // The raw pointer is taken before ownership moves to the director, so the tests can still
    // reach the scene.
    auto owned = std::make_unique<Scene>("H");
    scene = owned.get();
    Node& root = scene->root();
    // Covers x -100 to 100 and y -50 to 50; its child covers x 30 to 70 and y -20 to 20.
    Node& panel = rect_node(root, "panel", {0, 0, 0}, {200, 100});
    rect_node(panel, "child", {50, 0, 0}, {40, 40});
    // The quarter turn swaps its extents: x -10 to 10 and y -100 to 100.
    rect_node(root, "bar", {0, 0, 0}, {200, 20}).set_rotation(90);
    // Has no UITransform, so it is never hit itself, yet its scale reaches the child: the centre
    // lands at 500 + 2 * 50 = 600 and the half size grows from 5 to 10.
    Node& scaled = root.create_child("scaled");
    scaled.set_layer(layers::UI_2D);
    scaled.set_position({500, 0, 0});
    scaled.set_scale({2, 2, 1});
    rect_node(scaled, "small", {50, 0, 0}, {10, 10});
    // With the anchor at its corner the rect covers x -500 to -450 and y -300 to -250.
    rect_node(root, "corner", {-500, -300, 0}, {50, 50}).get_component<UITransform>()->set_anchor_point({0, 0});
    // Lies over the panel and the bar on the same layer, so it would show up in their results if
    // inactive nodes counted.
    rect_node(root, "hidden", {0, 0, 0}, {1000, 1000}).set_active(false);
    rect_node(root, "game", {0, 0, 0}, {1000, 1000}, layers::DEFAULT);
    director.run_scene(std::move(owned));
  }

  // Keeps the order of hit_test, so the comparisons check which node is on top as well as which
  // are hit.
  std::vector<std::string> hits(glm::vec2 world, std::uint32_t visibility = layers::UI_2D) {
    std::vector<std::string> names;
    for (Node* n : hit_test(scene->root(), world, visibility)) names.push_back(n->name());
    return names;
  }

  Director director;
  Scene* scene = nullptr;
};

TEST_F(HitTestTest, TopMostFirstThroughEachNodesTransform) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(hits({0, 90}), Names{"bar"}) << "the turned bar reaches up, the panel does not";
  EXPECT_EQ(hits({90, 0}), Names{"panel"}) << "the turned bar is narrow across";
  EXPECT_EQ(hits({50, 0}), (Names{"child", "panel"})) << "a child draws over its parent";
  EXPECT_EQ(hits({5, 5}), (Names{"bar", "panel"})) << "a later sibling draws over an earlier one";
  EXPECT_EQ(hits({609, 0}), Names{"small"}) << "10 × 10 at scale 2 reaches 10 units from its centre at 600";
  EXPECT_EQ(hits({611, 0}), Names{});
  EXPECT_EQ(hits({-499, -299}), Names{"corner"});
  EXPECT_EQ(hits({-451, -251}), Names{"corner"}) << "anchored at its corner, it extends up and right";
  EXPECT_EQ(hits({-501, -299}), Names{});
  EXPECT_EQ(hits({0, 0}, layers::DEFAULT), Names{"game"}) << "a camera sees only its layers";
}

using Log = std::vector<std::string>;

// Records each event it receives as a line of text and answers presses with a fixed yes or no.
class Button : public Component, public PointerHandler {
 public:
  Button(std::string name, bool takes, Log* log) : name_(std::move(name)), takes_(takes), log_(log) {}

  bool on_pointer_down(const PointerEvent& e) override {
    // Logged before answering, so a declined press leaves a line too and the log shows who was
    // asked.
    note("down", e);
    return takes_;
  }
  void on_pointer_move(const PointerEvent& e) override { note("move", e); }
  void on_pointer_up(const PointerEvent& e) override { note("up", e); }

 private:
  void note(const char* what, const PointerEvent& e) {
    std::ostringstream s;
    s << name_ << "." << what << " (" << e.world.x << ", " << e.world.y << ") delta (" << e.world_delta.x << ", "
      << e.world_delta.y << ")" << (e.inside ? "" : " outside");
    log_->push_back(s.str());
  }
  std::string name_;
  bool takes_;
  Log* log_;
};

// ui (at the view's centre) ─┬─ under  200 × 200, takes presses
//                            └─ top    200 × 100, declines them (drawn over under)
// world (on DEFAULT, at x 1600, where the game camera looks) 800 × 300, takes presses
class PointerDispatchTest : public ::testing::Test {
 protected:
  PointerDispatchTest() {
    auto owned = std::make_unique<Scene>("P");
    scene = owned.get();
    Node& ui = scene->root().create_child("ui");
    ui.set_layer(layers::UI_2D);
    ui.set_position({600, 450, 0});
    // Kept so that tests can disable the component while it holds the pointer.
    under = &rect_node(ui, "under", {0, 0, 0}, {200, 200}).add_component<Button>("under", true, &log);
    rect_node(ui, "top", {0, 0, 0}, {200, 100}).add_component<Button>("top", false, &log);
    // Covers x 1200 to 2000 and y 300 to 600, outside the interface camera's view apart from its
    // right edge.
    rect_node(scene->root(), "world", {1600, 450, 0}, {800, 300}, layers::DEFAULT)
        .add_component<Button>("world", true, &log);
    director.run_scene(std::move(owned));
    input.root = &scene->root();
    input.fit = fit_screen({1200, 900}, kDesign);
    // Both cameras cover the whole window and the interface one is tried first. The same pixel
    // gives world points 1000 apart in x: pixel (600, 450) is (600, 450) for the interface and
    // (1600, 450) for the game.
    input.cameras = {{{1600, 450}, 450, layers::DEFAULT}, {{600, 450}, 450, layers::UI_2D}};  // drawing order
  }

  bool send(PointerPhase phase, glm::vec2 pixel) { return dispatcher.dispatch(input, phase, 0, pixel); }

  // Declared before the director so that it outlives the scene's buttons, which point to it.
  Log log;
  Director director;
  Scene* scene = nullptr;
  Button* under = nullptr;
  PointerScene input;
  PointerDispatcher dispatcher;
};

// Pixel y grows downwards, so moving from 450 to 460 lowers world y to 440 and the delta is -10.
// The release at x 1150 is past the right edge of under at 700, yet under still receives it,
// marked outside.
TEST_F(PointerDispatchTest, ThePressGoesDownUntilAHandlerTakesItWhichThenGetsTheDrag) {
  EXPECT_TRUE(send(PointerPhase::Down, {600, 450}));
  EXPECT_TRUE(send(PointerPhase::Move, {610, 460}));
  EXPECT_TRUE(send(PointerPhase::Up, {1150, 450}));
  EXPECT_FALSE(send(PointerPhase::Move, {600, 450})) << "no press, no delivery";
  EXPECT_EQ(log, (Log{"top.down (600, 450) delta (0, 0)", "under.down (600, 450) delta (0, 0)",
                      "under.move (610, 440) delta (10, -10)", "under.up (1150, 450) delta (540, 10) outside"}));
}

// Pixel 300 is left of the interface nodes, which start at x 500. The game camera turns it into x
// 1300, inside the world node.
TEST_F(PointerDispatchTest, WhereNoInterfaceNodeIsTheGameCameraSeesThePress) {
  EXPECT_TRUE(send(PointerPhase::Down, {300, 450}));
  EXPECT_EQ(log, Log{"world.down (1300, 450) delta (0, 0)"});
}

// Pixel (10, 10) is (10, 890) for the interface camera and (1010, 890) for the game camera, and
// neither point is over a node.
TEST_F(PointerDispatchTest, NothingTakesAPressOverEmptySpace) {
  EXPECT_FALSE(send(PointerPhase::Down, {10, 10}));
  EXPECT_TRUE(log.empty());
}

// The move finds the holder disabled and drops the capture, so the release finds nothing even
// though the button is enabled again by then.
TEST_F(PointerDispatchTest, DisablingTheHolderEndsTheDrag) {
  send(PointerPhase::Down, {600, 450});
  under->set_enabled(false);
  EXPECT_FALSE(send(PointerPhase::Move, {610, 460}));
  under->set_enabled(true);
  EXPECT_FALSE(send(PointerPhase::Up, {610, 460})) << "the pointer was let go";
  EXPECT_EQ(log, (Log{"top.down (600, 450) delta (0, 0)", "under.down (600, 450) delta (0, 0)"}));
}

// Covers both ways of being left out: under is still hit but its component is skipped, while top
// never enters the hits.
TEST_F(PointerDispatchTest, DisabledOrInactiveHandlersAreNotAskedAndThePressFallsThrough) {
  under->set_enabled(false);
  scene->find("ui/top")->set_active(false);
  EXPECT_TRUE(send(PointerPhase::Down, {600, 450}));
  EXPECT_EQ(log, Log{"world.down (1600, 450) delta (0, 0)"}) << "the game camera's node, under the interface";
}

// The capture holds only a weak reference, so once the tick has freed the node the release returns
// false without calling the handler.
TEST_F(PointerDispatchTest, DestroyedHolderIsForgotten) {
  send(PointerPhase::Down, {600, 450});
  scene->find("ui/under")->destroy();
  director.tick(1.0f / 60);  // frees it
  EXPECT_FALSE(send(PointerPhase::Up, {600, 450}));
}

}  // namespace
}  // namespace orvanta::engine
