// The drawing harness behind `orvanta-probe shadow-map` and the shadow map's GPU tests: draws shadow
// meshes through the real light-shadow-mesh effect into a fresh shadow map and reads its bytes back
// at world points.
//
// The map is an RGBA8 render target (nearest, no depth) cleared to (0, 0, 0, 255), as at the start
// of every shadow pass. Each mesh gets its own MaterialInstance of the effect with sourceId set, and
// the meshes go through the RenderPipeline in the order given, under one orthographic camera: the
// view centred on `center`, `half_height` world units from the centre to the top edge, and
// half_height × width / height to the side edges, so world units are square on the map's pixels.
// A mesh that carries a world matrix is drawn with USE_LOCAL on and that matrix as cc_matWorld.
//
// A point reads the pixel it falls in: pixel (floor(u), floor(v)) with u, v the point's position in
// pixels from the map's bottom-left corner (world_to_pixel). Points that fall in no pixel (outside
// the view, or on its right or top edge) are refused before anything is drawn.
//
// Needs a current GL context and a Device of the form under test.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/device.h"
#include "engine/render/effect.h"
#include "common/result.h"

namespace orvanta::lighting::testing {

// The shadow camera's view: orthographic, centred, half_height > 0 world units.
struct ShadowMapView {
  glm::vec2 center{0, 0};
  float half_height = 1;
};

using ShadowTriangle = std::array<glm::vec2, 3>;

struct ShadowMeshDraw {
  float source_id = 0;                    // the light's id; outside 0-31 the mesh changes nothing
  std::vector<ShadowTriangle> triangles;  // world coordinates (local ones when `world` is set)
  std::optional<glm::mat4> world;         // set: drawn with USE_LOCAL, this matrix as cc_matWorld
};

struct ShadowMapRequest {
  int width = 0, height = 0;  // map size in pixels, 1 to kMaxShadowMapSide
  ShadowMapView view;
  std::vector<ShadowMeshDraw> meshes;  // drawn in this order
  std::vector<glm::vec2> points;       // world points to read back
};

inline constexpr int kMaxShadowMapSide = 4096;

// The map's bytes at one pixel: R, G, B, A.
using ShadowMapTexel = std::array<uint8_t, 4>;

// The shadow-mesh effect from its file (the source tree's copy unless a path is given).
Result<std::shared_ptr<const render::Effect>> load_shadow_mesh_effect(std::string_view path = {});

// The pixel a world point falls in (column, row from the bottom), or nullopt when it falls in none.
std::optional<std::array<int, 2>> world_to_pixel(const ShadowMapView& view, int width, int height, glm::vec2 point);

// Checks sizes, the view, that every coordinate is finite and every point lies on the map.
Status check_shadow_map_request(const ShadowMapRequest& request);

// Draws the meshes into a fresh map and returns its bytes at every point, in order.
Result<std::vector<ShadowMapTexel>> draw_shadow_map(render::Device& device,
                                                            const std::shared_ptr<const render::Effect>& effect,
                                                            const ShadowMapRequest& request);

}  // namespace orvanta::lighting::testing
