// Material pieces: a renderer's quads drawn in the cells of a grid, each cell with a material of
// its own. A large receiver of light is drawn this way so that each part of it carries only the
// lights that reach that part (the light data lives in the material), while its pixels stay what
// one quad set would give: every quad is cut at the grid's lines with its texture coordinates cut
// in step, so a texture runs on across cells without a seam.
//
// The grid is given by its inner cut lines in the renderer's local frame; the outer cells run on
// without end, so a grid always covers everything a renderer draws. Cells are numbered row by
// row from the bottom-left: cell (column c, row r) is r × (x cuts + 1) + c.
// Pure arithmetic, no GL; Renderer2D (renderer_2d.h) draws with it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "engine/renderers/quad_geometry.h"

namespace orvanta::render {
class MaterialInstance;
}

namespace orvanta::engine {

struct MaterialPieces {
  std::vector<float> x_cuts;  // ascending, local units
  std::vector<float> y_cuts;  // ascending
  // (x_cuts.size() + 1) × (y_cuts.size() + 1) materials; a null one draws with the renderer's
  // own material. Empty: no pieces, the renderer draws as one.
  std::vector<std::shared_ptr<render::MaterialInstance>> cells;

  std::size_t columns() const { return x_cuts.size() + 1; }
  std::size_t rows() const { return y_cuts.size() + 1; }
  bool empty() const { return cells.empty(); }
};

// The part of `quad` between x0 and x1 and between y0 and y1, its texture coordinates
// interpolated; false when nothing of it lies there.
bool clip_quad(const LocalQuad& quad, float x0, float y0, float x1, float y1, LocalQuad& out);

// The quads cut into the cells of a grid of those cut lines: `cells` gets columns × rows lists.
void split_quads(std::span<const LocalQuad> quads, std::span<const float> x_cuts, std::span<const float> y_cuts,
                 std::vector<std::vector<LocalQuad>>& cells);

}  // namespace orvanta::engine
