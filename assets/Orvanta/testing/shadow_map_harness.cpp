/*
 * Renders triangle meshes with a given effect into an offscreen target and returns the colour
 * bytes found at chosen world points. A request is first validated as a whole, then turned into
 * materials, meshes and render objects, drawn by a pipeline as one frame, and read back. One
 * point-to-pixel mapping serves both the validation and the readback, so a point that passes the
 * check has a pixel later. The effect is loaded separately and passed in, and nothing is kept
 * between calls.
 */
#include "assets/Orvanta/testing/shadow_map_harness.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"

#ifndef ORVANTA_SHADOW_MESH_EFFECT_PATH
#define ORVANTA_SHADOW_MESH_EFFECT_PATH "assets/Orvanta/effects/light-shadow-mesh.effect"
#endif

namespace orvanta::lighting::testing {

using namespace orvanta::render;

namespace {

// The camera sits this far above the z = 0 plane the meshes lie in, halfway between its near and
// far planes, so that no triangle is clipped in depth.
constexpr float kCameraHeight = 1000.0f;

// Default stream formatting gives up to six significant digits and no trailing zeros: 0.5 reads as
// 0.5, where std::to_string would give 0.500000.
std::string number_text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string point_text(glm::vec2 p) { return "(" + number_text(p.x) + ", " + number_text(p.y) + ")"; }

bool finite(glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Deletes the map when drawing ends, whichever way.
struct TargetGuard {
  Device& device;
  RenderTargetHandle target;
  ~TargetGuard() {
    if (target) device.destroy(target);
  }
};

}  // namespace

// An empty path selects the path fixed at build time. The parser gets the same name whichever file
// was read, so that name does not tell a custom file from the default one.
Result<std::shared_ptr<const Effect>> load_shadow_mesh_effect(std::string_view path) {
  const std::string file = path.empty() ? std::string(ORVANTA_SHADOW_MESH_EFFECT_PATH) : std::string(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{ErrorCode::IoError, "cannot read effect file " + file};
  std::stringstream text;
  text << in.rdbuf();
  return Effect::parse(text.str(), "light-shadow-mesh.effect");
}

// Scales the offset from the view's centre in double, then floors. With a 200 x 100 map, half
// height 50 and centre (0, 0), one unit is one pixel: (0, 0) gives pixel (100, 50), while (100, 0)
// gives u = 200 and so no pixel.
std::optional<std::array<int, 2>> world_to_pixel(const ShadowMapView& view, int width, int height, glm::vec2 point) {
  // The negated comparisons, here and in the range test below, also turn NaN into nullopt, which a
  // plain "half_height <= 0" would let through.
  if (width <= 0 || height <= 0 || !(view.half_height > 0)) return std::nullopt;
  // Pixels are square in world units: the map's height spans 2 × half_height.
  const double pixels_per_unit = static_cast<double>(height) / (2.0 * static_cast<double>(view.half_height));
  const double u = (static_cast<double>(point.x) - view.center.x) * pixels_per_unit + width * 0.5;
  const double v = (static_cast<double>(point.y) - view.center.y) * pixels_per_unit + height * 0.5;
  if (!(u >= 0 && u < width && v >= 0 && v < height)) return std::nullopt;
  return std::array<int, 2>{static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v))};
}

Status check_shadow_map_request(const ShadowMapRequest& request) {
  if (request.width < 1 || request.width > kMaxShadowMapSide || request.height < 1 || request.height > kMaxShadowMapSide) {
    return Error{ErrorCode::InvalidArgument, "the map's width and height must be 1 to " + std::to_string(kMaxShadowMapSide) +
                                                 " pixels, got " + std::to_string(request.width) + "x" +
                                                 std::to_string(request.height)};
  }
  if (!finite(request.view.center)) return Error{ErrorCode::InvalidArgument, "the view's center must be finite"};
  if (!(std::isfinite(request.view.half_height) && request.view.half_height > 0)) {
    return Error{ErrorCode::InvalidArgument, "the view's half height must be a positive number, got " +
                                                 number_text(request.view.half_height)};
  }
  for (size_t m = 0; m < request.meshes.size(); ++m) {
    const ShadowMeshDraw& mesh = request.meshes[m];
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
      for (const glm::vec2& corner : mesh.triangles[t]) {
        if (!finite(corner)) {
          return Error{ErrorCode::InvalidArgument,
                       "mesh " + std::to_string(m) + ", triangle " + std::to_string(t) + ": corners must be finite"};
        }
      }
    }
  }
  // The mapping also returns nullopt for a bad size or view, so those checks have to come first
  // for this error to mean "outside the map". They also keep the division by the height away from
  // zero.
  for (size_t i = 0; i < request.points.size(); ++i) {
    const glm::vec2 p = request.points[i];
    if (!world_to_pixel(request.view, request.width, request.height, p)) {
      const double half_width = static_cast<double>(request.view.half_height) * request.width / request.height;
      return Error{ErrorCode::OutOfRange,
                   "point " + std::to_string(i) + " " + point_text(p) + " is outside the map (x " +
                       number_text(request.view.center.x - half_width) + " to " + number_text(request.view.center.x + half_width) +
                       ", y " + number_text(request.view.center.y - request.view.half_height) + " to " +
                       number_text(request.view.center.y + request.view.half_height) + ", upper ends excluded)"};
    }
  }
  return {};
}

Result<std::vector<ShadowMapTexel>> draw_shadow_map(Device& device, const std::shared_ptr<const Effect>& effect,
                                                    const ShadowMapRequest& request) {
  // The pixel lookup after drawing dereferences its optional without a test and relies on this
  // check having passed.
  if (Status s = check_shadow_map_request(request); !s) return s.error();

  // Everything drawn with: one material instance and one mesh per light, as the lighting system
  // keeps them. Declared before the pipeline so that they outlive its draws.
  std::vector<std::unique_ptr<MaterialInstance>> materials;
  std::vector<std::unique_ptr<PositionMesh>> meshes;
  std::vector<MeshRenderObject> objects;
  for (const ShadowMeshDraw& draw : request.meshes) {
    auto material = std::make_unique<MaterialInstance>(effect);
    if (Status s = material->set_float("sourceId", draw.source_id); !s) return s.error();
    if (draw.world) {
      if (Status s = material->set_macro("USE_LOCAL", true); !s) return s.error();
    }
    std::vector<glm::vec3> positions;
    positions.reserve(draw.triangles.size() * 3);
    for (const ShadowTriangle& triangle : draw.triangles) {
      for (const glm::vec2& corner : triangle) positions.emplace_back(corner.x, corner.y, 0.0f);
    }
    auto mesh = std::make_unique<PositionMesh>(device);
    if (Status s = mesh->update(positions); !s) return s.error();
    // The object holds raw pointers, taken before the moves below empty the two unique_ptrs. What
    // they point to stays in place when the vectors grow.
    objects.push_back({mesh.get(), material.get(), 1u, draw.world});
    materials.push_back(std::move(material));
    meshes.push_back(std::move(mesh));
  }

  auto target = device.create_render_texture({request.width, request.height, TextureFormat::RGBA8, Filter::Nearest, false});
  if (!target) return target.error();
  TargetGuard guard{device, *target};

  CameraView camera;
  camera.target = *target;
  camera.position = {request.view.center.x, request.view.center.y, kCameraHeight};
  camera.ortho_half_height = request.view.half_height;
  camera.near_plane = 0;
  camera.far_plane = 2 * kCameraHeight;
  camera.clear_flags = ClearFlags::COLOR;
  camera.clear_color = {0, 0, 0, 1};  // R = G = B = 0, A = 255: no light reaches anywhere yet

  {
    // The inner scope destroys the pipeline before the readback, and before the guard deletes the
    // target it drew into.
    RenderPipeline pipeline(device);
    Frame frame;
    frame.cameras = std::span<const CameraView>(&camera, 1);
    frame.meshes = objects;
    if (Status s = pipeline.render(frame); !s) return s.error();
  }
  // Without points the meshes are still drawn, so drawing errors are reported. The bounds below
  // would keep their starting values and give a rectangle of negative size, -1 - width + 1.
  if (request.points.empty()) return std::vector<ShadowMapTexel>{};

  // Read back only the rectangle the points span.
  int x0 = request.width, y0 = request.height, x1 = -1, y1 = -1;
  std::vector<std::array<int, 2>> pixels;
  pixels.reserve(request.points.size());
  for (const glm::vec2& p : request.points) {
    const std::array<int, 2> px = *world_to_pixel(request.view, request.width, request.height, p);
    x0 = std::min(x0, px[0]);
    y0 = std::min(y0, px[1]);
    x1 = std::max(x1, px[0]);
    y1 = std::max(y1, px[1]);
    pixels.push_back(px);
  }
  // Both corners are inclusive, hence the + 1. Pixels (3, 5) and (7, 6) give a 5 x 2 rectangle at
  // (3, 5), in which the second point is read at (4, 1).
  auto bytes = device.read_pixels(*target, {x0, y0, x1 - x0 + 1, y1 - y0 + 1});
  if (!bytes) return bytes.error();
  std::vector<ShadowMapTexel> out;
  out.reserve(pixels.size());
  // Points that share a pixel each get their own copy, so result i belongs to point i.
  for (const auto& px : pixels) out.push_back(bytes->at(px[0] - x0, px[1] - y0));
  return out;
}

}  // namespace orvanta::lighting::testing
