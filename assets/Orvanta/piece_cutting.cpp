#include "assets/Orvanta/piece_cutting.h"

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "assets/Orvanta/light_source.h"

namespace orvanta::lighting {

namespace {

// Adds the line `lo + n × step` to the sorted `lines` when it lies inside (lo, hi) and is not
// there yet.
void add_line(std::vector<float>& lines, double n, float step, float lo, float hi) {
  const float at = lo + static_cast<float>(n) * step;
  if (!(at > lo && at < hi)) return;
  const auto next = std::lower_bound(lines.begin(), lines.end(), at);
  if (next == lines.end() || *next != at) lines.insert(next, at);
}

// The local x and y spans of the world box `b` widened by `by`, through `to_local` (an
// axis-aligned receiver's inverse matrix).
void local_box(const glm::mat4& to_local, const WorldBounds& b, float by, glm::vec2& lo, glm::vec2& hi) {
  const glm::vec2 a(to_local * glm::vec4(b.min - glm::vec2(by), 0, 1));
  const glm::vec2 c(to_local * glm::vec4(b.max + glm::vec2(by), 0, 1));
  lo = glm::min(a, c);
  hi = glm::max(a, c);
}

}  // namespace

WorldBounds transformed_bounds(const glm::mat4& m, float x0, float y0, float x1, float y1) {
  WorldBounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (glm::vec2 corner : {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x0, y1), glm::vec2(x1, y1)}) {
    const glm::vec4 w = m * glm::vec4(corner, 0, 1);
    b.min = glm::min(b.min, glm::vec2(w));
    b.max = glm::max(b.max, glm::vec2(w));
  }
  return b;
}

PieceLight piece_light(const LightInput& light) {
  PieceLight out;
  out.centre = light.position;
  out.radius = light_reach(light);
  const glm::vec2 r(out.radius);
  out.box = {light.position - r, light.position + r};
  const LightExtent e = light_extent(light);
  if (!(out.radius > 0) || !(e.size.width >= 0 && e.size.height >= 0)) return out;
  // The extent's corners in the light's frame, turned by θ into the world: the shader turns
  // world offsets into that frame by −θ (light_packing.h).
  const glm::vec2 lo{-e.anchor.x * e.size.width, -e.anchor.y * e.size.height};
  const glm::vec2 hi = lo + glm::vec2(e.size.width, e.size.height);
  const double theta = static_cast<double>(light.rotation) * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
  WorldBounds turned{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const glm::vec2 p : {lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
    const glm::vec2 w = light.position + glm::vec2(p.x * c - p.y * s, p.x * s + p.y * c);
    turned.min = glm::min(turned.min, w);
    turned.max = glm::max(turned.max, w);
  }
  const float slack = 1.0f + 1e-3f * out.radius;
  out.box.min = glm::max(out.box.min, turned.min - glm::vec2(slack));
  out.box.max = glm::min(out.box.max, turned.max + glm::vec2(slack));
  return out;
}

bool axis_aligned(const glm::mat4& world) {
  return world[0][1] == 0.0f && world[1][0] == 0.0f && world[0][0] != 0.0f && world[1][1] != 0.0f;
}

float piece_margin(const glm::mat4& world, const engine::Rect& extent) {
  const WorldBounds b = transformed_bounds(world, extent.x, extent.y, extent.x + extent.width, extent.y + extent.height);
  return 1.0f + 1e-4f * std::max({std::abs(b.min.x), std::abs(b.min.y), std::abs(b.max.x), std::abs(b.max.y)});
}

void cut_pieces(const engine::Rect& rect, float size, const glm::mat4& world, std::span<const PieceLight> lights,
                float margin, PieceCuts& cuts) {
  cuts.x_cuts.clear();
  cuts.y_cuts.clear();
  cuts.join = axis_aligned(world);
  // Few enough grid lines that a huge sprite stays a modest number of pieces.
  constexpr int kMaxCutsPerAxis = 63;
  // Each line as the corner plus a whole number of steps (below), so that a box edge on a grid
  // line is that very line.
  const float step = size / kReachLinesPerPiece;
  for (int k = 1; k <= kMaxCutsPerAxis && rect.x + k * size < rect.x + rect.width; ++k)
    cuts.x_cuts.push_back(rect.x + static_cast<float>(k * kReachLinesPerPiece) * step);
  for (int k = 1; k <= kMaxCutsPerAxis && rect.y + k * size < rect.y + rect.height; ++k)
    cuts.y_cuts.push_back(rect.y + static_cast<float>(k * kReachLinesPerPiece) * step);
  // A receiver within one piece stays whole.
  if (!cuts.join || (cuts.x_cuts.empty() && cuts.y_cuts.empty())) return;
  const glm::mat4 to_local = glm::inverse(world);
  // The box edges go out to the next line of a grid of an eighth of the piece size, which holds
  // the piece grid's own lines: a light moving by less than that cuts where it cut before.
  for (const PieceLight& light : lights) {
    if (!(light.radius > 0)) continue;
    // Past the margin, so that the pieces beyond the edge, widened by it, still miss the box.
    glm::vec2 lo, hi;
    local_box(to_local, light.box, 2 * margin, lo, hi);
    add_line(cuts.x_cuts, std::floor((lo.x - rect.x) / step), step, rect.x, rect.x + rect.width);
    add_line(cuts.x_cuts, std::ceil((hi.x - rect.x) / step), step, rect.x, rect.x + rect.width);
    add_line(cuts.y_cuts, std::floor((lo.y - rect.y) / step), step, rect.y, rect.y + rect.height);
    add_line(cuts.y_cuts, std::ceil((hi.y - rect.y) / step), step, rect.y, rect.y + rect.height);
  }
}

void cell_bounds(const PieceCuts& cuts, const engine::Rect& extent, const glm::mat4& world, float margin,
                 std::vector<WorldBounds>& bounds) {
  bounds.clear();
  const std::size_t columns = cuts.x_cuts.size() + 1, rows = cuts.y_cuts.size() + 1;
  bounds.reserve(columns * rows);
  const auto edge = [](const std::vector<float>& lines, float lo, float size, std::size_t i) {
    return i == 0 ? lo : i == lines.size() + 1 ? lo + size : lines[i - 1];
  };
  // An axis-aligned receiver's cells span the world's x and y of their columns and rows.
  std::vector<glm::vec2> xs, ys;
  if (axis_aligned(world)) {
    for (std::size_t c = 0; c <= columns; ++c)
      xs.push_back(glm::vec2(world * glm::vec4(edge(cuts.x_cuts, extent.x, extent.width, c), 0, 0, 1)));
    for (std::size_t r = 0; r <= rows; ++r)
      ys.push_back(glm::vec2(world * glm::vec4(0, edge(cuts.y_cuts, extent.y, extent.height, r), 0, 1)));
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const float y0 = edge(cuts.y_cuts, extent.y, extent.height, row);
    const float y1 = edge(cuts.y_cuts, extent.y, extent.height, row + 1);
    for (std::size_t col = 0; col < columns; ++col) {
      WorldBounds b;
      if (!xs.empty()) {
        b = {{std::min(xs[col].x, xs[col + 1].x), std::min(ys[row].y, ys[row + 1].y)},
             {std::max(xs[col].x, xs[col + 1].x), std::max(ys[row].y, ys[row + 1].y)}};
      } else {
        b = transformed_bounds(world, edge(cuts.x_cuts, extent.x, extent.width, col), y0,
                               edge(cuts.x_cuts, extent.x, extent.width, col + 1), y1);
      }
      b.min -= glm::vec2(margin);
      b.max += glm::vec2(margin);
      bounds.push_back(b);
    }
  }
}

void add_piece_lights(const PieceCuts& cuts, std::span<const WorldBounds> bounds, std::span<const PieceLight> lights,
                      std::uint32_t which, const glm::mat4& world, float margin, std::span<std::uint32_t> masks) {
  const std::size_t columns = cuts.x_cuts.size() + 1, rows = cuts.y_cuts.size() + 1;
  if (bounds.size() != columns * rows || masks.size() != bounds.size()) return;
  const glm::mat4 to_local = cuts.join ? glm::inverse(world) : glm::mat4(1.0f);
  const std::size_t count = std::min<std::size_t>(lights.size(), 32);
  for (std::size_t j = 0; j < count; ++j) {
    if (!(which & (1u << j))) continue;
    const PieceLight& light = lights[j];
    if (!(light.radius > 0)) continue;
    // An axis-aligned receiver's cells that the light can meet lie within its box; others are
    // all looked at.
    std::size_t c0 = 0, c1 = columns, r0 = 0, r1 = rows;
    if (cuts.join) {
      glm::vec2 lo, hi;
      local_box(to_local, light.box, 2 * margin, lo, hi);
      const auto cell_of = [](const std::vector<float>& lines, float at) {
        return static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), at) - lines.begin());
      };
      c0 = cell_of(cuts.x_cuts, lo.x), c1 = cell_of(cuts.x_cuts, hi.x) + 1;
      r0 = cell_of(cuts.y_cuts, lo.y), r1 = cell_of(cuts.y_cuts, hi.y) + 1;
    }
    for (std::size_t r = r0; r < r1; ++r)
      for (std::size_t c = c0; c < c1; ++c) {
        // light_reaches() with the reach found once: the distance from the centre to the bounds.
        const WorldBounds& b = bounds[r * columns + c];
        if (b.max.x <= light.box.min.x || b.min.x >= light.box.max.x || b.max.y <= light.box.min.y ||
            b.min.y >= light.box.max.y)
          continue;
        const glm::vec2 at = light.centre;
        const float dx = std::max({b.min.x - at.x, 0.0f, at.x - b.max.x});
        const float dy = std::max({b.min.y - at.y, 0.0f, at.y - b.max.y});
        if (dx < light.radius && dy < light.radius && std::hypot(dx, dy) < light.radius)
          masks[r * columns + c] |= 1u << j;
      }
  }
}

}  // namespace orvanta::lighting
