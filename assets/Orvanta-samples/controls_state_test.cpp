// The control state alone: stepping through the areas wraps at both ends, the glide starts and
// ends where it should and eases in between, each switch flips only itself, and the keys map to
// their actions.
#include <gtest/gtest.h>

#include "assets/Orvanta-samples/controls_state.h"
#include "assets/Orvanta-samples/demo_keys.h"

namespace orvanta::app {
namespace {

TEST(StepArea, WrapsAtBothEnds) {
  struct Case {
    int current, step, count, expected;
  };
  const Case cases[] = {{0, 1, 8, 1}, {7, 1, 8, 0}, {0, -1, 8, 7}, {3, -1, 8, 2},
                        {2, 9, 8, 3}, {1, -10, 8, 7}, {0, 1, 1, 0}, {0, 1, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(step_area(c.current, c.step, c.count), c.expected)
        << c.current << " + " << c.step << " of " << c.count;
}

TEST(CameraGlide, StartsAtTheCameraEndsOnTheTargetAndEases) {
  const glm::vec2 from(600, 450), to(603.531f, 1461.532f);
  CameraGlide glide(from, to, 0.4f);
  EXPECT_EQ(glide.position(), from);
  EXPECT_FALSE(glide.done());
  // Eased: a tenth of the time covers less than a tenth of the way; half the time, half of it.
  const glm::vec2 early = glide.advance(0.04f);
  EXPECT_LT(early.y - from.y, 0.1f * (to.y - from.y));
  EXPECT_NEAR(glide.advance(0.16f).y, (from.y + to.y) / 2, 1e-2);
  // Frames that overshoot the time end exactly on the target.
  const glm::vec2 end = glide.advance(1.0f);
  EXPECT_TRUE(glide.done());
  EXPECT_EQ(end, to);
  EXPECT_EQ(glide.advance(0.016f), to);
}

TEST(DemoSwitches, StartAsStoredAndToggleOneAtATime) {
  DemoSwitches s;
  const DemoSwitch all[] = {DemoSwitch::Lighting, DemoSwitch::Ambient,   DemoSwitch::NormalMaps,
                            DemoSwitch::Shadows,  DemoSwitch::DebugView, DemoSwitch::BudgetView};
  const auto starts_off = [](DemoSwitch w) { return w == DemoSwitch::DebugView || w == DemoSwitch::BudgetView; };
  for (DemoSwitch w : all) EXPECT_EQ(s.get(w), !starts_off(w));
  for (DemoSwitch flipped : all) {
    DemoSwitches t;
    EXPECT_EQ(t.toggle(flipped), starts_off(flipped));
    for (DemoSwitch w : all) EXPECT_EQ(t.get(w), (w == flipped) != s.get(w));
  }
}

TEST(DemoKeys, MapToTheirActions) {
  using Kind = DemoKeyAction::Kind;
  struct Case {
    const char* key;
    Kind kind;
    DemoSwitch which;
    int value;
  };
  const Case cases[] = {{"ArrowLeft", Kind::Step, DemoSwitch::Lighting, -1},
                        {"ArrowRight", Kind::Step, DemoSwitch::Lighting, 1},
                        {"1", Kind::GoTo, DemoSwitch::Lighting, 0},
                        {"8", Kind::GoTo, DemoSwitch::Lighting, 7},
                        {"l", Kind::Toggle, DemoSwitch::Lighting, 0},
                        {"A", Kind::Toggle, DemoSwitch::Ambient, 0},
                        {"n", Kind::Toggle, DemoSwitch::NormalMaps, 0},
                        {"S", Kind::Toggle, DemoSwitch::Shadows, 0},
                        {"d", Kind::Toggle, DemoSwitch::DebugView, 0},
                        {"B", Kind::Toggle, DemoSwitch::BudgetView, 0}};
  for (const Case& c : cases) {
    const auto action = demo_key_action(c.key);
    ASSERT_TRUE(action) << c.key;
    EXPECT_EQ(action->kind, c.kind) << c.key;
    if (c.kind == Kind::Toggle) EXPECT_EQ(action->which, c.which) << c.key;
    else EXPECT_EQ(action->value, c.value) << c.key;
  }
  for (const char* unused : {"0", "9", "x", "ArrowUp", "Enter", "", "ll"}) EXPECT_FALSE(demo_key_action(unused)) << unused;
}

}  // namespace
}  // namespace orvanta::app
