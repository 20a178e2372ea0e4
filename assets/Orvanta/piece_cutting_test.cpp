// Piece cutting: a large receiver's cut lines (the grid and, where it is not turned, its lights'
// reach box edges) and the lights each of its cells holds, over a table of receivers and lights.
#include "assets/Orvanta/piece_cutting.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace orvanta::lighting {
namespace {

constexpr float kSize = 128;
constexpr float kStep = kSize / kReachLinesPerPiece;

glm::mat4 placed(glm::vec2 at, glm::vec2 scale = {1, 1}, float degrees = 0) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(at, 0));
  m = glm::rotate(m, glm::radians(degrees), glm::vec3(0, 0, 1));
  return glm::scale(m, glm::vec3(scale, 1));
}

// The distance from world point p to the receiver's local rectangle (x0, y0)–(x1, y1): in the
// world for an axis-aligned receiver, in the local frame for a turned one (the table turns
// without scaling, so that distances stay).
float distance_to_cell(const glm::mat4& world, glm::vec2 p, float x0, float y0, float x1, float y1) {
  if (axis_aligned(world)) {
    const WorldBounds b = transformed_bounds(world, x0, y0, x1, y1);
    return std::hypot(std::max({b.min.x - p.x, 0.0f, p.x - b.max.x}), std::max({b.min.y - p.y, 0.0f, p.y - b.max.y}));
  }
  const glm::vec2 l(glm::inverse(world) * glm::vec4(p, 0, 1));
  return std::hypot(std::max({x0 - l.x, 0.0f, l.x - x1}), std::max({y0 - l.y, 0.0f, l.y - y1}));
}

// A light that reaches its whole circle.
PieceLight circle(glm::vec2 centre, float radius) {
  return {centre, radius, {centre - glm::vec2(radius), centre + glm::vec2(radius)}};
}

// A light that reaches only `box` of its circle (a sector or a polygon would).
PieceLight boxed(glm::vec2 centre, float radius, glm::vec2 min, glm::vec2 max) { return {centre, radius, {min, max}}; }

std::vector<PieceLight> bench_ellipse(glm::vec2 centre, int count, float radius) {
  std::vector<PieceLight> out;
  for (int i = 0; i < count; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    out.push_back(circle(centre + glm::vec2(440 * std::sin(a), 230 * std::cos(a)), radius));
  }
  return out;
}

// The distance from box b to the receiver's local rectangle in the world (axis-aligned receivers).
float box_gap(const glm::mat4& world, const WorldBounds& b, float x0, float y0, float x1, float y1) {
  const WorldBounds c = transformed_bounds(world, x0, y0, x1, y1);
  return std::max({b.min.x - c.max.x, c.min.x - b.max.x, b.min.y - c.max.y, c.min.y - b.max.y, 0.0f});
}

TEST(PieceCutting, CellsHoldExactlyTheLightsThatReachThemAndSplitAlongReachBoxes) {
  const glm::vec2 area{1452.447f, 1012.805f};
  struct Case {
    std::string name;
    engine::Rect rect;
    glm::mat4 world;
    std::vector<PieceLight> lights;
    bool join;
  };
  const Case cases[] = {
      {"one light inside an area background", {-640, -450, 1280, 900}, placed(area),
       {circle(area + glm::vec2(30, -20), 303)}, true},
      {"a light beyond the left side, one whose box edge lies by a grid line, one of no reach",
       {-640, -450, 1280, 900},
       placed(area),
       {circle(area + glm::vec2(-700, 0), 200), circle(area + glm::vec2(-130, 100), 254), circle(area, 0)},
       true},
      {"a scaled and flipped receiver", {0, 0, 1000, 600}, placed({300, -80}, {0.5f, -2}),
       {circle({500, -700}, 260), circle({380, -200}, 90)}, true},
      {"a turned receiver: the grid alone", {-300, -200, 600, 400}, placed({50, 60}, {1, 1}, 30),
       {circle({40, 50}, 150), circle({-200, 120}, 60)}, false},
      {"a sector and a beam: their boxes, not their circles", {-640, -450, 1280, 900}, placed(area),
       {boxed(area, 545, area + glm::vec2(-20, -40), area + glm::vec2(400, 300)),
        boxed(area + glm::vec2(-300, 0), 900, area + glm::vec2(-340, -600), area + glm::vec2(-150, 450))},
       true},
      {"twenty lights on the bench ellipse", {-640, -450, 1280, 900}, placed(area), bench_ellipse(area, 20, 303), true},
      {"a receiver within one piece stays whole", {0, 0, 100, 100}, placed({0, 0}), {circle({50, 50}, 20)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float margin = piece_margin(c.world, c.rect);
    PieceCuts cuts;
    cut_pieces(c.rect, kSize, c.world, c.lights, margin, cuts);
    EXPECT_EQ(cuts.join, c.join);

    // The lines lie inside the rect, apart, and hold the whole grid.
    for (const auto* lines : {&cuts.x_cuts, &cuts.y_cuts}) {
      const bool x = lines == &cuts.x_cuts;
      const float lo = x ? c.rect.x : c.rect.y, hi = lo + (x ? c.rect.width : c.rect.height);
      for (std::size_t i = 0; i < lines->size(); ++i) {
        EXPECT_GT((*lines)[i], lo);
        EXPECT_LT((*lines)[i], hi);
        if (i > 0) {
          EXPECT_GE((*lines)[i] - (*lines)[i - 1], kStep - 1e-3f) << "line " << i;
        }
      }
      for (float at = lo + kSize; at < hi; at += kSize)
        EXPECT_NE(std::find(lines->begin(), lines->end(), at), lines->end()) << "grid line " << at;
      // Each reach box edge, past the margin, is cut at the first line of the fine grid beyond it.
      if (!c.join || lines->empty()) continue;
      const glm::mat4 to_local = glm::inverse(c.world);
      for (const PieceLight& light : c.lights) {
        if (light.radius <= 0) continue;
        const glm::vec2 a(to_local * glm::vec4(light.box.min - glm::vec2(2 * margin), 0, 1));
        const glm::vec2 b(to_local * glm::vec4(light.box.max + glm::vec2(2 * margin), 0, 1));
        const float from = x ? std::min(a.x, b.x) : std::min(a.y, b.y), to = x ? std::max(a.x, b.x) : std::max(a.y, b.y);
        for (const float at : {lo + std::floor((from - lo) / kStep) * kStep, lo + std::ceil((to - lo) / kStep) * kStep}) {
          if (at <= lo || at >= hi) continue;
          const bool cut = std::any_of(lines->begin(), lines->end(), [&](float line) { return std::abs(line - at) < 1e-3f; });
          EXPECT_TRUE(cut) << (x ? "x" : "y") << " line at " << at;
        }
      }
    }
    if (cuts.x_cuts.empty() && cuts.y_cuts.empty()) {
      EXPECT_EQ(c.rect.width, 100) << "only the small receiver stays whole";
      continue;
    }

    // Every light that reaches a cell is in it, and none whose circle or box lies farther than the
    // margin.
    std::vector<WorldBounds> bounds;
    cell_bounds(cuts, c.rect, c.world, margin, bounds);
    const std::size_t columns = cuts.x_cuts.size() + 1, rows = cuts.y_cuts.size() + 1;
    ASSERT_EQ(bounds.size(), columns * rows);
    std::vector<std::uint32_t> masks(bounds.size(), 0);
    add_piece_lights(cuts, bounds, c.lights, ~0u, c.world, margin, masks);
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t col = 0; col < columns; ++col) {
        const float x0 = col == 0 ? c.rect.x : cuts.x_cuts[col - 1];
        const float x1 = col + 1 == columns ? c.rect.x + c.rect.width : cuts.x_cuts[col];
        const float y0 = r == 0 ? c.rect.y : cuts.y_cuts[r - 1];
        const float y1 = r + 1 == rows ? c.rect.y + c.rect.height : cuts.y_cuts[r];
        for (std::size_t j = 0; j < c.lights.size(); ++j) {
          const PieceLight& light = c.lights[j];
          const float d = distance_to_cell(c.world, light.centre, x0, y0, x1, y1);
          const bool held = (masks[r * columns + col] >> j) & 1u;
          // The tables' turned receiver has only lights of whole circles.
          const float gap = c.join ? box_gap(c.world, light.box, x0, y0, x1, y1) : 0.0f;
          if (d < light.radius && gap <= 0) {
            EXPECT_TRUE(held) << "light " << j << " reaches cell (" << col << ", " << r << ")";
          } else if (held && c.join) {  // a turned cell's bounds hold more than the cell
            EXPECT_LT(d, light.radius + 1.5f * margin) << "light " << j << " in cell (" << col << ", " << r << ")";
            EXPECT_LT(gap, 1.5f * margin) << "light " << j << " in cell (" << col << ", " << r << ")";
          }
        }
      }
  }
}

}  // namespace
}  // namespace orvanta::lighting
