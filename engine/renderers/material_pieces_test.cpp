// Material pieces: quads cut at a grid's lines into its pieces, texture coordinates cut in step,
// and cells of one material joined into rectangles that tile the grid.
#include "engine/renderers/material_pieces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace orvanta::engine {
namespace {

// A stand-in material per letter: only its address counts, it is never drawn.
std::shared_ptr<render::MaterialInstance> material(char letter) {
  static std::array<int, 26> tags{};
  return {std::shared_ptr<int>(), reinterpret_cast<render::MaterialInstance*>(&tags[letter - 'a'])};
}

// Pieces over those cuts, one material per cell from `letters` (bottom row first), arranged.
MaterialPieces pieces_of(std::vector<float> xs, std::vector<float> ys, const std::string& letters, bool join) {
  MaterialPieces p;
  p.x_cuts = std::move(xs);
  p.y_cuts = std::move(ys);
  for (char l : letters) p.cells.push_back(material(l));
  p.join = join;
  arrange_pieces(p);
  return p;
}

TEST(MaterialPieces, QuadsAreCutIntoTheCellsTheyOverlapWithTheirTextureRunningOn) {
  // A 100 × 40 quad showing u 0.25–0.75, v 0.5–1, cut at x 25 and 150 (beyond it) and at y 10.
  const LocalQuad quad{0, 0, 100, 40, 0.25f, 0.5f, 0.75f, 1.0f};
  const MaterialPieces pieces = pieces_of({25, 150}, {10}, "abcdef", false);
  std::vector<std::vector<LocalQuad>> parts;
  split_quads(std::span(&quad, 1), pieces, parts);
  ASSERT_EQ(parts.size(), 6u);  // 3 columns × 2 rows, bottom row first
  const std::vector<LocalQuad> expect[6] = {
      {{0, 0, 25, 10, 0.25f, 0.5f, 0.375f, 0.625f}},
      {{25, 0, 100, 10, 0.375f, 0.5f, 0.75f, 0.625f}},
      {},
      {{0, 10, 25, 40, 0.25f, 0.625f, 0.375f, 1.0f}},
      {{25, 10, 100, 40, 0.375f, 0.625f, 0.75f, 1.0f}},
      {},
  };
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(parts[i], expect[i]) << "cell " << i;
}

TEST(MaterialPieces, AQuadOnACutLineGoesWholeIntoOneCellAndNoCutsKeepEverything) {
  const LocalQuad left{0, 0, 10, 10}, right{10, 0, 20, 10};
  const LocalQuad quads[] = {left, right};
  std::vector<std::vector<LocalQuad>> parts;
  split_quads(quads, pieces_of({10}, {}, "ab", false), parts);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], std::vector<LocalQuad>{left});
  EXPECT_EQ(parts[1], std::vector<LocalQuad>{right});
  split_quads(quads, pieces_of({}, {}, "a", false), parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (std::vector<LocalQuad>{left, right}));
}

// Joined or not, the rectangles cover every cell once with that cell's material, and the quads
// cut into them cover the quads exactly (no overlap, no gap), the texture running on.
TEST(MaterialPieces, RectanglesTileTheGridAndTheQuadsWithTheirTextureInStep) {
  struct Case {
    const char* name;
    std::vector<float> xs, ys;
    std::string letters;  // bottom row first
    bool join;
    std::size_t rects;
  };
  const Case cases[] = {
      {"one material everywhere: one rectangle", {10, 20, 30}, {5, 15}, std::string(12, 'a'), true, 1},
      {"not joined: one per cell", {10, 20, 30}, {5, 15}, std::string(12, 'a'), false, 12},
      // Rows from the bottom: aabb, aabb, cccc.
      {"blocks of materials", {10, 20, 30}, {5, 15}, "aabb" "aabb" "cccc", true, 3},
      {"a lit spot in the middle", {10, 20, 30}, {5, 15}, "aaaa" "abba" "aaaa", true, 5},
      {"a chequer board joins nothing", {10, 20}, {5}, "aba" "bab", true, 6},
      {"uneven cuts, an L of one material", {1, 2.5f, 70}, {0.5f, 3}, "abbb" "abbb" "aaaa", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MaterialPieces pieces = pieces_of(c.xs, c.ys, c.letters, c.join);
    ASSERT_TRUE(pieces.arranged());
    EXPECT_EQ(pieces.rects.size(), c.rects);
    const std::size_t columns = pieces.columns();
    std::vector<int> covered(pieces.cells.size(), 0);
    for (std::size_t k = 0; k < pieces.rects.size(); ++k) {
      const PieceRect& r = pieces.rects[k];
      ASSERT_TRUE(r.c0 < r.c1 && r.c1 <= columns && r.r0 < r.r1 && r.r1 <= pieces.rows());
      for (std::uint32_t row = r.r0; row < r.r1; ++row)
        for (std::uint32_t col = r.c0; col < r.c1; ++col) {
          const std::size_t cell = row * columns + col;
          ++covered[cell];
          EXPECT_EQ(pieces.rect_of_cell[cell], k);
          EXPECT_EQ(pieces.cells[cell], pieces.material_of(r)) << "cell " << cell;
        }
    }
    EXPECT_EQ(covered, std::vector<int>(pieces.cells.size(), 1));

    // Quads from −50 to 150 across, u and v linear in place: each part shows what lay there.
    const LocalQuad quads[] = {{-50, -50, 40, 150, 0, 0, 0.45f, 1}, {40, -50, 150, 150, 0.45f, 0, 1, 1}};
    std::vector<std::vector<LocalQuad>> parts;
    split_quads(quads, pieces, parts);
    ASSERT_EQ(parts.size(), pieces.rects.size());
    double area = 0;
    std::vector<LocalQuad> all;
    for (std::size_t k = 0; k < parts.size(); ++k)
      for (const LocalQuad& q : parts[k]) {
        float x0, y0, x1, y1;
        pieces.bounds(pieces.rects[k], x0, y0, x1, y1);
        EXPECT_TRUE(q.x0 >= x0 && q.x1 <= x1 && q.y0 >= y0 && q.y1 <= y1) << "a part inside its rectangle";
        EXPECT_NEAR(q.u0, (q.x0 + 50) / 200, 1e-6);
        EXPECT_NEAR(q.u1, (q.x1 + 50) / 200, 1e-6);
        EXPECT_NEAR(q.v0, (q.y0 + 50) / 200, 1e-6);
        EXPECT_NEAR(q.v1, (q.y1 + 50) / 200, 1e-6);
        area += static_cast<double>(q.x1 - q.x0) * (q.y1 - q.y0);
        all.push_back(q);
      }
    EXPECT_NEAR(area, 200.0 * 200.0, 1e-3) << "no gap";
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const bool apart = all[i].x1 <= all[j].x0 || all[j].x1 <= all[i].x0 || all[i].y1 <= all[j].y0 ||
                           all[j].y1 <= all[i].y0;
        EXPECT_TRUE(apart) << "parts " << i << " and " << j << " overlap";
      }
  }
}

}  // namespace
}  // namespace orvanta::engine
