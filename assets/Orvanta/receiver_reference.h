// CPU reference of the light-receiver effect's fragment stage (effects/light-receiver.effect), in
// double precision. It exists to check the GLSL: the GPU tests draw the real effect in both shader
// forms and compare with what this computes for the same inputs.
//
// Inputs are given by the effect's own uniform names (set_receiver_uniform), textures as small
// RGBA8 images sampled as GL samples them (clamp to edge, the filter receiver_texture_filter()
// names, which is also what the drawing harness binds), plus the interpolated vertex values of one
// fragment. Each shape function of the shader has a twin here under the same name; the places
// where the 3.00 and 1.00 forms differ take the form as a parameter.
//
// What it does not do: the vertex stage (USE_LOCAL, USE_PIXEL_ALIGNMENT and SAMPLE_FROM_RT act
// before the fragment; callers pass the fragment's world position and uv directly), blending.
// No GL: pure code, usable in any test.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/capabilities.h"
#include "engine/render/device.h"
#include "common/result.h"

namespace orvanta::lighting {

// An RGBA8 image, rows from the bottom (GL's order, as Device::create_texture takes them).
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4
};

// The receiver's textures by sampler name. Missing ones are the engine's white texture.
inline constexpr std::array<const char*, 4> kReceiverTextureNames = {"cc_spriteTexture", "normalMap", "shadowMap",
                                                                     "spriteLightTexture"};
// Sampler filter of each receiver texture: the shadow map nearest (its bits need exact texels),
// the others linear as ordinary sprite textures. Unknown names: linear.
render::Filter receiver_texture_filter(std::string_view name);

// GL-style sampling with clamp to edge; values are bytes / 255.
glm::dvec4 sample_texture(const RgbaImage* image, render::Filter filter, glm::dvec2 uv);

inline constexpr int kLightSlots = 20;
inline constexpr int kCustomPolygonElements = 64;

// The fragment stage's uniforms, with the effect's property defaults.
struct ReceiverUniforms {
  std::array<glm::dvec4, kLightSlots> lightPositionsArr{}, lightColorsArr{}, lightParamsArr{}, lightExtraDataArr{},
      lightExtraDataArr2{};
  std::array<glm::dvec4, kCustomPolygonElements> customArr{};
  std::array<glm::dvec4, 4> customTextureIndexArr{};
  glm::dvec4 shadowMaskArea{0}, shadowMaskOffset{0}, ambientColor{1, 1, 1, 1};
  double ambientIntensity = 0.4, ambientOnOffResult = 1, bitmaskId = 0, useNormalMap = 0, lightCount = 0,
         lightOnOff = 1, shadowOnOff = 0, inEditMode = 1, customPolygonCount = 0, alphaThreshold = 0.01;
};

// Sets a uniform by its effect name from flat values: 1 for a float, 4 for a vec4, a multiple of 4
// (at most the array's size) for a vec4 array, written from element 0. Errors: UnknownName
// ("unknown uniform 'x'"), TypeMismatch ("uniform 'x' takes N values, got M").
Status set_receiver_uniform(ReceiverUniforms& uniforms, std::string_view name, std::span<const double> values);

// The fragment-stage macros of the effect.
struct ReceiverMacros {
  bool two_colored = false;
  bool embedded_alpha = false;  // CC_USE_EMBEDDED_ALPHA
  bool alpha_test = false;      // USE_ALPHA_TEST
  bool soft_shadows = false;    // SOFT_SHADOWS
};

struct ReceiverScene {
  render::ShaderForm form = render::ShaderForm::Glsl300;
  ReceiverUniforms uniforms;
  ReceiverMacros macros;
  std::map<std::string, RgbaImage, std::less<>> textures;
};

// Interpolated vertex values at one fragment.
struct FragmentInput {
  glm::dvec4 color{1, 1, 1, 1};
  glm::dvec4 dark{0, 0, 0, 0};  // a_color2, with TWO_COLORED
  glm::dvec2 uv{0, 0};
  glm::dvec2 world{0, 0};
};

// The fragment's output colour; nullopt when the alpha test discards it.
std::optional<glm::dvec4> shade_receiver(const ReceiverScene& scene, const FragmentInput& fragment);

// How many lights the shading evaluates at the fragment, as the light-budget view counts them
// (light_budget.h): the slots within the light count whose light passes the cheap reject tests —
// a point light within its outer radius that its shadow bit does not hide (or edit mode), a
// sprite light of nonzero size within its larger side, a regular-polygon, rectangle, circle or
// custom-polygon light (of at least 3 vertices) within its reach bound in the light's frame —
// each bound compared as the shader compares it, up to a hundred-thousandth above. 0 with the
// lighting off.
int evaluated_lights(const ReceiverScene& scene, const FragmentInput& fragment);

// ---- the shader's functions, one by one -----------------------------------------------------

struct LightSlot {
  glm::dvec4 P{0}, C{0}, R{0}, E{0}, F{0};
};
// The four edge entries (a.x, a.y, e.x, e.y) of a custom polygon slot.
using PolygonEdges = std::array<glm::dvec4, 4>;

double intPow10(render::ShaderForm form, double b, double x);
double normalizeDeg(double a);
bool inAngleRange(double a, double from, double to);
double sdPolygon(glm::dvec2 l, double radius, double sides);
double sdBox(glm::dvec2 l, glm::dvec2 half_size);
double sdOptimizedPolygon(render::ShaderForm form, glm::dvec2 l, int n, const PolygonEdges& edges);

// N the surface normal, B the input colour, p the world position.
glm::dvec3 calculatePointLight(render::ShaderForm form, glm::dvec3 N, glm::dvec3 B, glm::dvec2 p, const LightSlot& s);
glm::dvec3 calculateSpriteLight(glm::dvec3 N, glm::dvec3 B, glm::dvec2 p, const LightSlot& s, const RgbaImage* sprite_texture);
glm::dvec3 calculateParametricRegularPolygon(render::ShaderForm form, glm::dvec3 N, glm::dvec3 B, glm::dvec2 p, const LightSlot& s);
glm::dvec3 calculateParametricRectangleLight(render::ShaderForm form, glm::dvec3 N, glm::dvec3 B, glm::dvec2 p, const LightSlot& s);
glm::dvec3 calculateParametricCircleLight(render::ShaderForm form, glm::dvec3 N, glm::dvec3 B, glm::dvec2 p, const LightSlot& s);
glm::dvec3 calculateParametricCustomPolygon(render::ShaderForm form, glm::dvec3 N, glm::dvec3 B, glm::dvec2 p, const LightSlot& s,
                                            const PolygonEdges& edges);

// Whether bit `light_id` of shadow-map texel m (channel values as the sampler returns them) is set.
bool shadow_bit(render::ShaderForm form, const glm::dvec4& m, double light_id);

// SOFT_SHADOWS: the share of soft point light `s` (source radius R.z > 0) that reaches p, 0 to 1,
// from its bits in `shadow_map` along the arc about the light through p (the rule is written
// down at the effect's chunk soft-shadows). The map's mapping comes from `uniforms`.
double softShadow(render::ShaderForm form, const ReceiverUniforms& uniforms, const RgbaImage* shadow_map, glm::dvec2 p,
                  const LightSlot& s);

}  // namespace orvanta::lighting
