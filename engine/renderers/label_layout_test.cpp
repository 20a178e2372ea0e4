// Label layout: line splitting, the SHRINK factor and where the block goes in the content rect.
#include "engine/renderers/label_layout.h"

#include <gtest/gtest.h>

namespace orvanta::engine {
namespace {

TEST(LabelLayout, SplitsAtLineBreaksOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"Orvanta", {"Orvanta"}},
      {"1:功能裁剪中 开启 3D基础功能\n2:偏好设置中", {"1:功能裁剪中 开启 3D基础功能", "2:偏好设置中"}},
      {"a\r\nb", {"a", "b"}},
      {"trailing\n", {"trailing", ""}},
      {"\n\n", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(LabelLayout, ShrinkScalesDownUniformlyAndNeverUp) {
  struct Case {
    glm::vec2 block, box;
    float scale;
  };
  const Case cases[] = {
      {{100, 20}, {162.271f, 32}, 1.0f},    // fits: unchanged, not enlarged
      {{235.6f, 20}, {117.8f, 32}, 0.5f},   // too wide
      {{50, 64}, {162, 32}, 0.5f},          // too tall
      {{400, 80}, {100, 40}, 0.25f},        // both: the tighter axis wins
      {{0, 0}, {100, 40}, 1.0f},            // nothing to fit
      {{10, 10}, {0, 40}, 0.0f},            // no box: nothing can be drawn
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(shrink_scale(c.block, c.box), c.scale) << c.block.x << "x" << c.block.y;
  }
}

TEST(LabelLayout, TheBlockIsAlignedInTheRectOnWholeUnits) {
  const Rect rect{-81, -16, 162, 32};  // a switch's text box, anchored at its centre
  const glm::vec2 block{100.4f, 20};
  struct Case {
    HorizontalTextAlignment h;
    VerticalTextAlignment v;
    glm::vec2 top_left;
  };
  const Case cases[] = {
      {HorizontalTextAlignment::Left, VerticalTextAlignment::Top, {-81, 16}},
      {HorizontalTextAlignment::Left, VerticalTextAlignment::Center, {-81, 10}},
      {HorizontalTextAlignment::Center, VerticalTextAlignment::Center, {-50, 10}},  // -50.2 rounded
      {HorizontalTextAlignment::Right, VerticalTextAlignment::Bottom, {-19, 4}},    // 81 - 100.4 = -19.4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_block(rect, block, c.h, c.v), c.top_left) << int(c.h) << "," << int(c.v);
  }
}

}  // namespace
}  // namespace orvanta::engine
