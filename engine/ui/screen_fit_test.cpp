// FIXED_HEIGHT screen fitting: always 900 design units high, as wide as the window allows.
#include <gtest/gtest.h>

#include "engine/ui/screen_fit.h"
#include "engine/ui/view.h"

namespace orvanta::engine {
namespace {

constexpr DesignResolution kDesign{1200, 900, ResolutionPolicy::FixedHeight};

struct FitCase {
  glm::vec2 window;
  float scale;
  glm::vec2 visible;
};

TEST(ScreenFit, FixedHeightShowsTheDesignHeightAndAsMuchWidthAsTheWindowHas) {
  const FitCase cases[] = {
      {{1200, 900}, 1.0f, {1200, 900}},  // exactly the design area
      {{1600, 900}, 1.0f, {1600, 900}},  // wider: more than the design width
      {{800, 900}, 1.0f, {800, 900}},    // narrower: 400 of the 1200 units fall outside
      {{600, 450}, 0.5f, {1200, 900}},   // the design area at half scale
      {{2400, 1800}, 2.0f, {1200, 900}},
      {{1280, 720}, 0.8f, {1600, 900}},  // the shell's window
      {{333, 1000}, 10.0f / 9.0f, {299.7f, 900}},
  };
  for (const FitCase& c : cases) {
    const ScreenFit fit = fit_screen(c.window, kDesign);
    SCOPED_TRACE(::testing::Message() << c.window.x << "x" << c.window.y);
    EXPECT_FLOAT_EQ(fit.scale, c.scale);
    EXPECT_FLOAT_EQ(fit.visible_size.x, c.visible.x);
    EXPECT_FLOAT_EQ(fit.visible_size.y, c.visible.y);
    // Centred on the design area: a wider or narrower window gains or loses on both sides.
    EXPECT_FLOAT_EQ(fit.visible_origin.x, (1200 - c.visible.x) / 2);
    EXPECT_FLOAT_EQ(fit.visible_origin.y, 0);
    EXPECT_EQ(fit.viewport, (Viewport{0, 0, c.window.x, c.window.y})) << "the canvas covers the whole window";
    EXPECT_EQ(fit.window_size, c.window);
  }
}

TEST(ScreenFit, AnEmptyWindowGivesNoScaleInsteadOfInfinities) {
  for (glm::vec2 window : {glm::vec2(0, 0), glm::vec2(800, 0), glm::vec2(0, 600), glm::vec2(-5, 600)}) {
    const ScreenFit fit = fit_screen(window, kDesign);
    EXPECT_EQ(fit.scale, 0.0f);
    EXPECT_EQ(fit.visible_size, glm::vec2(1200, 900));
    EXPECT_EQ(fit.viewport, Viewport{});
  }
}

TEST(ScreenFit, OnlyFixedHeightIsKnown) {
  Result<ResolutionPolicy> three = resolution_policy_from_code(3);
  ASSERT_TRUE(three);
  EXPECT_EQ(*three, ResolutionPolicy::FixedHeight);
  Result<ResolutionPolicy> two = resolution_policy_from_code(2);
  ASSERT_FALSE(two);
  EXPECT_EQ(two.message(), "resolution policy 2 is not supported (only 3, FIXED_HEIGHT)");
}

TEST(View, ResizeRefitsAndCountsGenerations) {
  View view(kDesign, {1200, 900});
  EXPECT_EQ(view.generation(), 1u);
  view.resize({1600, 900});
  EXPECT_EQ(view.generation(), 2u);
  EXPECT_EQ(view.fit().visible_size, glm::vec2(1600, 900));
  view.resize({1600, 900});
  EXPECT_EQ(view.generation(), 2u) << "the same size is no resize";
  view.resize({0, 0});
  EXPECT_EQ(view.generation(), 2u) << "a minimised window keeps the last fit";
  EXPECT_EQ(view.fit().visible_size, glm::vec2(1600, 900));
  view.resize({600, 450});
  EXPECT_EQ(view.generation(), 3u);
  EXPECT_EQ(view.fit().scale, 0.5f);
  EXPECT_EQ(view.fit().visible_size, glm::vec2(1200, 900));
}

}  // namespace
}  // namespace orvanta::engine
