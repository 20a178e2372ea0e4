// Quad geometry of the 2D renderers: the SIMPLE quad, the TILED grid (start corner, cut tiles and
// their texture coordinates) and the world transform of the vertices.
#include "engine/renderers/quad_geometry.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

namespace orvanta::engine {
namespace {

// Both spans are 0.5 and neither starts at 0, so a cut that ignored the frame's origin or span
// would give different numbers: a quarter tile must end at u 0.25 + 0.5 × 0.25 = 0.375.
constexpr FrameUv kAtlasFrame{0.25f, 0.5f, 0.75f, 1.0f};

TEST(QuadGeometry, SimpleStretchesTheFrameOverTheRect) {
  EXPECT_EQ(simple_quads({-50, -20, 100, 40}, kAtlasFrame),
            (std::vector<LocalQuad>{{-50, -20, 50, 20, 0.25f, 0.5f, 0.75f, 1.0f}}));
  EXPECT_TRUE(simple_quads({0, 0, 0, 40}, kAtlasFrame).empty());
  EXPECT_TRUE(simple_quads({0, 0, 10, -1}, kAtlasFrame).empty());
}

TEST(QuadGeometry, TilesStartAtTheBottomLeftAndAreCutAtTheRightAndTop) {
  struct Case {
    const char* name;
    Rect rect;
    glm::vec2 tile;
    std::vector<LocalQuad> quads;
  };
  // Expected quads run along the bottom row first, left to right. In the second case 125 / 100
  // needs 2 columns and 150 / 100 needs 2 rows; the last column is 25 wide and the last row 50
  // high, so v ends at 0.5 + 0.5 × 0.5 = 0.75.
  const Case cases[] = {
      {"exact multiple: whole tiles only", {0, 0, 200, 100}, {100, 100},
       {{0, 0, 100, 100, 0.25f, 0.5f, 0.75f, 1.0f}, {100, 0, 200, 100, 0.25f, 0.5f, 0.75f, 1.0f}}},
      {"a quarter column and a half row are cut",
       {-125, -75, 125, 150},
       {100, 100},
       {{-125, -75, -25, 25, 0.25f, 0.5f, 0.75f, 1.0f},
        {-25, -75, 0, 25, 0.25f, 0.5f, 0.375f, 1.0f},
        {-125, 25, -25, 75, 0.25f, 0.5f, 0.75f, 0.75f},
        {-25, 25, 0, 75, 0.25f, 0.5f, 0.375f, 0.75f}}},
      {"smaller than one tile: one cut tile", {10, 20, 30, 40}, {60, 80}, {{10, 20, 40, 60, 0.25f, 0.5f, 0.5f, 0.75f}}},
      {"empty tile: nothing", {0, 0, 10, 10}, {0, 64}, {}},
      {"empty rect: nothing", {0, 0, 0, 10}, {64, 64}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto quads = tiled_quads(c.rect, c.tile, kAtlasFrame);
    // Empty input is a successful result with no quads, not an error, so those cases pass here
    // too.
    ASSERT_TRUE(quads.ok()) << quads.message();
    ASSERT_EQ(quads->size(), c.quads.size());
    for (size_t i = 0; i < c.quads.size(); ++i) {
      const LocalQuad &a = (*quads)[i], &e = c.quads[i];
      EXPECT_FLOAT_EQ(a.x0, e.x0);
      EXPECT_FLOAT_EQ(a.y0, e.y0);
      EXPECT_FLOAT_EQ(a.x1, e.x1);
      EXPECT_FLOAT_EQ(a.y1, e.y1);
      EXPECT_FLOAT_EQ(a.u0, e.u0);
      EXPECT_FLOAT_EQ(a.v0, e.v0);
      EXPECT_FLOAT_EQ(a.u1, e.u1);
      EXPECT_FLOAT_EQ(a.v1, e.v1);
    }
  }
}

TEST(QuadGeometry, TheDemonstrationBackgroundNeedsSixTilesNotASliverMore) {
  // 1280 × 900 over 512-pixel tiles: 3 × 2, the third column and second row cut.
  auto quads = tiled_quads({-640, -450, 1280, 900}, {512, 512}, {});
  ASSERT_TRUE(quads.ok());
  ASSERT_EQ(quads->size(), 6u);
  // Rows are the outer loop, so the last quad is the top-right tile, the one cut both ways: 256
  // wide and 388 high.
  EXPECT_FLOAT_EQ(quads->back().x1, 640);
  EXPECT_FLOAT_EQ(quads->back().u1, 256.0f / 512.0f);
  EXPECT_FLOAT_EQ(quads->back().v1, 388.0f / 512.0f);
  // A size that is a multiple up to float noise gives no extra column.
  auto exact = tiled_quads({0, 0, 512.00003f * 3, 512}, {512, 512}, {});
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact->size(), 3u);
}

TEST(QuadGeometry, TooManyTilesAreRefused) {
  // 20000 columns exceed the limit on their own, so this is refused before the product is looked
  // at.
  auto quads = tiled_quads({0, 0, 20000, 100}, {1, 1}, {});
  ASSERT_FALSE(quads.ok());
  EXPECT_EQ(quads.message(), "tiled sprite needs 20000x100 tiles, more than 16383");
}

TEST(QuadGeometry, VerticesGoThroughTheWorldMatrixCounterClockwise) {
  // GLM multiplies each new step on the right, so a vertex is scaled first, then rotated, then
  // moved. Corner (−5, −1) becomes (−10, −1), then (1, −10), then (101, 40).
  glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(100, 50, 0));
  world = glm::rotate(world, glm::radians(90.0f), glm::vec3(0, 0, 1));
  world = glm::scale(world, glm::vec3(2, 1, 1));
  std::vector<render::Vertex2D> vertices = {render::Vertex2D{}};  // indices count from the item's start
  std::vector<std::uint16_t> indices;
  const LocalQuad q{-5, -1, 5, 1, 0, 0, 1, 1};
  append_quads(std::span<const LocalQuad>(&q, 1), world, render::Rgba8{1, 2, 3, 4}, vertices, indices);
  ASSERT_EQ(vertices.size(), 5u);
  // (x, y) → rotate 90° of (2x, y) → (−y, 2x), then + (100, 50).
  const float expected[4][4] = {{101, 40, 0, 0}, {101, 60, 1, 0}, {99, 60, 1, 1}, {99, 40, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    const render::Vertex2D& v = vertices[static_cast<size_t>(i) + 1];
    // Positions get a tolerance because the rotation's sine and cosine are rounded; texture
    // coordinates and colour are passed through unchanged, so they are compared exactly.
    EXPECT_NEAR(v.x, expected[i][0], 1e-4f) << i;
    EXPECT_NEAR(v.y, expected[i][1], 1e-4f) << i;
    EXPECT_EQ(v.u, expected[i][2]);
    EXPECT_EQ(v.v, expected[i][3]);
    EXPECT_EQ(v.color, (render::Rgba8{1, 2, 3, 4}));
  }
  // The pattern 0, 1, 2, 0, 2, 3 is shifted by the one vertex that was already there.
  EXPECT_EQ(indices, (std::vector<std::uint16_t>{1, 2, 3, 1, 3, 4}));
}

}  // namespace
}  // namespace orvanta::engine
