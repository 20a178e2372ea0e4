// Receiver scenes for the light-receiver effect's tests, built as the lighting system builds them:
// lights as LightInput values (what LightSource::snapshot() gives, with the derived values of
// light_source.h: the outer sector of a point light, a custom polygon's vertices, mean and
// radius), packed by pack_lights() in the order given into the effect's three blocks, PARAMS
// switched as the lighting system switches it. Shared by the CPU reference's tests and the GPU
// comparison tests, so that packing, the shader and the reference are checked together.
//
// Values that neither packing nor the lighting system ever write (kind codes off the whole
// numbers, light counts past the slots, switches just off their thresholds, frames that scale,
// polygon indices out of order) are mended into the packed blocks by hand, with mend(), after
// packing: the mend cases, each of which says what it writes.
//
// What it does not do: choose lights (every light given takes its slot, in order, unless packing
// leaves it out) or draw anything; build() gives the harness's request (shade_harness.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/testing/shade_harness.h"
#include "engine/render/capabilities.h"

namespace orvanta::lighting::testing {

using V4 = std::array<float, 4>;

// One light of a case: white and additive with intensity 1 at the origin, unturned, light id 0,
// unless set otherwise.
class Light {
 public:
  explicit Light(const LightInput& input) : input_(input) {}

  Light& at(float x, float y);
  Light& turned(float degrees);  // the node's world rotation θ, counter-clockwise
  Light& rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  Light& additive(float intensity);     // blend mode 1
  Light& multiplying(float intensity);  // blend mode 0
  Light& id(std::uint32_t light_id);    // its bit of the shadow map
  // A point light's inner sector (degrees) and the outer one around it, as the component derives it.
  Light& sector(float inner_start, float inner_end, float expand = 0);
  // A point light's size, which softens its shadows' edges under SOFT_SHADOWS.
  Light& source_radius(float radius);

  const LightInput& input() const { return input_; }

 private:
  LightInput input_;
};

// The kinds, with their shape fields (lengths in world px; exponent and range of the falloff band).
// A point light lights the full circle until sector() says otherwise.
Light point_light(float inner_radius, float outer_radius, float falloff);
Light sprite_light(float width, float height, glm::vec2 uv_origin = {0, 0}, glm::vec2 uv_size = {1, 1});
Light regular_polygon_light(float radius, float sides, float exponent, float range);
Light rectangle_light(float width, float height, float exponent, float range);
Light circle_light(float radius, float exponent, float range);
// The polygon as a collider gives it (light-local points), cut and measured by polygon_shape().
Light custom_polygon_light(const std::vector<glm::vec2>& points, float exponent, float range);

class SceneBuilder {
 public:
  SceneBuilder();

  // The next light, in slot order.
  SceneBuilder& light(const Light& light);

  // PARAMS as the lighting system writes it: lighting on, no normal map, no shadows, not in edit
  // mode; ambient light off, so that the lights' contribution is the whole output, unless asked.
  SceneBuilder& ambient(Vec4f color = {1, 1, 1, 1}, float intensity = 0.4f);
  // A normal map bound and switched on (useNormalMap 1).
  SceneBuilder& normal_map(int width, int height, std::vector<std::uint8_t> rgba);
  // Shadows on, with the mapping of a shadow camera (shadow_mapping()); the map is texture("shadowMap").
  SceneBuilder& shadows(const ShadowInputs& mapping);
  // inEditMode 1, as in the editor (the lighting system writes 0).
  SceneBuilder& edit_mode();
  // The custom polygons packing may place; by default the form's, as the lighting system packs
  // (kMaxCustomPolygons in 3.00, kMaxCustomPolygonsGles2 in 1.00).
  SceneBuilder& custom_polygon_limit(int limit);
  // alphaThreshold, for USE_ALPHA_TEST (a uniform of its own, outside the three blocks).
  SceneBuilder& alpha_threshold(float threshold);

  // A hand-written change to the packed blocks, applied after packing in the order given.
  SceneBuilder& mend(std::function<void(ReceiverBlocks&)> change);

  // The fragment: textures, vertex values, macros and the world points to shade.
  SceneBuilder& texture(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
  SceneBuilder& color(V4 c);
  SceneBuilder& dark(V4 c);
  SceneBuilder& uv(float u, float v);
  SceneBuilder& macro(const std::string& m);
  SceneBuilder& at(float x, float y);

  // The request for the form under test: the lights packed, the mends applied.
  ShadeRequest build(render::ShaderForm form) const;

 private:
  ShadeRequest request_;
  std::vector<LightInput> lights_;
  ParamsBlock params_;
  std::optional<int> custom_polygon_limit_;
  std::vector<std::function<void(ReceiverBlocks&)>> mends_;
};

}  // namespace orvanta::lighting::testing
