// Material pieces: quads cut at a grid's lines into its cells, texture coordinates cut in step.
#include "engine/renderers/material_pieces.h"

#include <gtest/gtest.h>

namespace orvanta::engine {
namespace {

TEST(MaterialPieces, QuadsAreCutIntoTheCellsTheyOverlapWithTheirTextureRunningOn) {
  // A 100 × 40 quad showing u 0.25–0.75, v 0.5–1, cut at x 25 and 150 (beyond it) and at y 10.
  const LocalQuad quad{0, 0, 100, 40, 0.25f, 0.5f, 0.75f, 1.0f};
  const std::vector<float> xs{25, 150}, ys{10};
  std::vector<std::vector<LocalQuad>> cells;
  split_quads(std::span(&quad, 1), xs, ys, cells);
  ASSERT_EQ(cells.size(), 6u);  // 3 columns × 2 rows, bottom row first
  const std::vector<LocalQuad> expect[6] = {
      {{0, 0, 25, 10, 0.25f, 0.5f, 0.375f, 0.625f}},
      {{25, 0, 100, 10, 0.375f, 0.5f, 0.75f, 0.625f}},
      {},
      {{0, 10, 25, 40, 0.25f, 0.625f, 0.375f, 1.0f}},
      {{25, 10, 100, 40, 0.375f, 0.625f, 0.75f, 1.0f}},
      {},
  };
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(cells[i], expect[i]) << "cell " << i;
}

TEST(MaterialPieces, AQuadOnACutLineGoesWholeIntoOneCellAndNoCutsKeepEverything) {
  const LocalQuad left{0, 0, 10, 10}, right{10, 0, 20, 10};
  const LocalQuad quads[] = {left, right};
  std::vector<std::vector<LocalQuad>> cells;
  const std::vector<float> xs{10}, none;
  split_quads(quads, xs, none, cells);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], std::vector<LocalQuad>{left});
  EXPECT_EQ(cells[1], std::vector<LocalQuad>{right});
  split_quads(quads, none, none, cells);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0], (std::vector<LocalQuad>{left, right}));
}

}  // namespace
}  // namespace orvanta::engine
