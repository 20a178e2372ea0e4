// The lights of the tests that draw a receiver whole and then in pieces over world (0, 0)–(64, 64):
// a white point light of outer radius 14 at (8, 10), near the bottom-left corner, and a green
// circle light of radius 6 and falloff range 5 at (50, 50). Pieces of 12 units from world 0 then
// hold the point light alone at the bottom left, the circle light alone at cell (4, 4) and nothing
// at the bottom right. Header only; needs the lighting package's LightSource.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

#include "assets/Orvanta/light_source.h"
#include "engine/core/node.h"
#include "engine/renderers/material_pieces.h"

namespace orvanta::lighting::testing {

// Adds the two lights as children of `root`.
inline void add_piece_test_lights(engine::Node& root) {
  engine::Node& corner = root.create_child("corner light");
  corner.set_position({8, 10, 0});
  corner.add_component<LightSource>().set_outer_radius(14);
  engine::Node& circle = root.create_child("circle light");
  circle.set_position({50, 50, 0});
  auto& c = circle.add_component<LightSource>();
  c.set_kind(LightKind::ParametricCircle);
  c.set_radius(6);
  c.set_falloff_range(5);
  c.set_color({40, 255, 90, 255});
}

// The cell of `pieces` (numbered as MaterialPieces numbers them) that holds local point `p`.
inline std::size_t piece_cell_at(const engine::MaterialPieces& pieces, glm::vec2 p) {
  const auto index = [](const std::vector<float>& cuts, float at) {
    return static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), at) - cuts.begin());
  };
  return index(pieces.y_cuts, p.y) * pieces.columns() + index(pieces.x_cuts, p.x);
}

}  // namespace orvanta::lighting::testing
