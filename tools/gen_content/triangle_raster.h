// triangle_raster.h — visits the pixels whose centres lie inside a triangle, with a value carried by its
// corners interpolated there. The checks of the content folder use it to map a posed skeleton's atlas
// pixels to skeleton space, the preview to draw the skeleton's triangles textured. Pixels are unit
// squares with centres at +0.5; a centre exactly on an edge that two triangles share is visited for
// both.
#pragma once

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

namespace orvanta::content {

// Calls visit(x, y, value) for each pixel (x, y) in [0, width) × [0, height) whose centre lies in the
// triangle p0 p1 p2 (either winding), value being v0, v1, v2 interpolated there.
template <typename Visit>
void raster_triangle(glm::dvec2 p0, glm::dvec2 p1, glm::dvec2 p2, glm::dvec2 v0, glm::dvec2 v1, glm::dvec2 v2,
                     int width, int height, Visit&& visit) {
  const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
  if (std::abs(area) < 1e-12) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const glm::dvec2 c{x + 0.5, y + 0.5};
      // Barycentric weights of p1 and p2.
      const double w1 = ((c.x - p0.x) * (p2.y - p0.y) - (c.y - p0.y) * (p2.x - p0.x)) / area;
      const double w2 = ((p1.x - p0.x) * (c.y - p0.y) - (p1.y - p0.y) * (c.x - p0.x)) / area;
      const double w0 = 1.0 - w1 - w2;
      if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0) continue;
      visit(x, y, v0 * w0 + v1 * w1 + v2 * w2);
    }
  }
}

}  // namespace orvanta::content
