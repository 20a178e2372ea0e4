// Light packing: turns the lights that act on one receiver into the bytes of the receiver
// effect's three uniform blocks, LightUniforms, LightParametric and PARAMS. Pure CPU code: no GL,
// no scene access. The lighting system snapshots every active light once per frame into a
// LightInput (LightSource::snapshot), then for each receiver picks the lights (light_selection.h)
// and calls pack_lights(); the block structs are uploaded as they are (their std140 layouts are
// locked below) or set member by member through the material.
//
// Slot i holds five vec4s P, C, R, E, F (lightPositionsArr[i], lightColorsArr[i],
// lightParamsArr[i], lightExtraDataArr[i], lightExtraDataArr2[i]):
//   P = (world x, world y, light id, kind)   C = (r, g, b, 1) / 255   R = (intensity, blend, s, 0)
//   kind 0  E = (inner radius, inner start, inner end, falloff)  F = (outer start, outer end, outer radius, φ)
//   kind 1  E = (cos φ, sin φ, width, height)                    F = (uv origin, uv size)
//   kind 2  E = (radius, sides, cos φ, sin φ)                    F = (falloff exponent, falloff range, 0, 0)
//   kind 3  E = (rect width, rect height, cos φ, sin φ)          F = (falloff exponent, falloff range, 0, 0)
//   kind 4  E = (radius, 0, cos φ, sin φ)                        F = (falloff exponent, falloff range, 0, 0)
//   kind 5  E = (vertex count, falloff range, falloff exponent, radius)  F = (cos φ, sin φ, vertex mean)
// with φ = −θ (θ the node's world rotation, counter-clockwise) and every angle in radians; s is a
// point light's source radius (soft_source_radius(), 0 for hard shadows and for the other kinds),
// which only the effect's SOFT_SHADOWS program reads, so the blocks are laid out alike with or
// without soft lights. The
// k-th kind-5 light in slot order puts its polygon into custom slot k (customArr[4k .. 4k+3],
// entry j = (vertex j, vertex j+1 − vertex j)) and k into float k of customTextureIndexArr.
//
// What it does not do: choose lights (light_selection.h), assign light ids (the shadow map owns
// them), touch PARAMS members other than the two counts (the lighting system's switches).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/value_types.h"

namespace orvanta::lighting {

enum class LightKind : std::int32_t {
  Point = 0,
  Sprite = 1,
  ParametricRegularPolygon = 2,
  ParametricRectangle = 3,
  ParametricCircle = 4,
  ParametricCustomPolygon = 5,
};

enum class LightBlendMode : std::int32_t { Multiply = 0, Additive = 1 };

inline constexpr int kMaxLights = 20;              // light slots per receiver
inline constexpr int kMaxCustomPolygons = 16;      // custom-polygon slots, 3.00 form
inline constexpr int kMaxCustomPolygonsGles2 = 8;  // custom-polygon slots the 1.00 form reads
inline constexpr int kMaxPolygonVertices = 4;      // edges per custom polygon

// A kind code as the GPU reads it, decoded: the nearest kind 0..5 when the code lies strictly
// within 0.5 of it (so −0.5 < κ < 0.5 is Point), otherwise none (the light contributes nothing).
// NaN, ±∞, half values such as 1.5 and anything at or below −0.5 decode to none.
std::optional<LightKind> decode_kind_code(double code);

// Plain four floats, so that the block layouts below are exactly std140's.
struct Vec4f {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vec4f&, const Vec4f&) = default;
};
static_assert(sizeof(Vec4f) == 16 && alignof(Vec4f) == 4);

struct LightUniformsBlock {
  Vec4f lightPositionsArr[kMaxLights];
  Vec4f lightColorsArr[kMaxLights];
  Vec4f lightParamsArr[kMaxLights];
  Vec4f customTextureIndexArr[4];  // float k = component k % 4 of element k / 4
};
static_assert(offsetof(LightUniformsBlock, lightPositionsArr) == 0);
static_assert(offsetof(LightUniformsBlock, lightColorsArr) == 320);
static_assert(offsetof(LightUniformsBlock, lightParamsArr) == 640);
static_assert(offsetof(LightUniformsBlock, customTextureIndexArr) == 960);
static_assert(sizeof(LightUniformsBlock) == 1024);

struct LightParametricBlock {
  Vec4f lightExtraDataArr[kMaxLights];
  Vec4f lightExtraDataArr2[kMaxLights];
  Vec4f customArr[kMaxCustomPolygons * kMaxPolygonVertices];
};
static_assert(offsetof(LightParametricBlock, lightExtraDataArr) == 0);
static_assert(offsetof(LightParametricBlock, lightExtraDataArr2) == 320);
static_assert(offsetof(LightParametricBlock, customArr) == 640);
static_assert(sizeof(LightParametricBlock) == 1664);

// PARAMS with the effect's property defaults. The lighting system sets the switches, the ambient
// term and the shadow-map mapping; pack_lights() sets only lightCount and customPolygonCount.
struct ParamsBlock {
  Vec4f shadowMaskArea{};  // xy: the map's size in texels (read by SOFT_SHADOWS), zw: world size
  Vec4f shadowMaskOffset{};
  Vec4f ambientColor{1, 1, 1, 1};
  float ambientIntensity = 0.4f;
  float ambientOnOffResult = 1;
  float bitmaskId = 0;
  float useNormalMap = 0;
  float lightCount = 0;
  float lightOnOff = 1;
  float shadowOnOff = 0;
  float inEditMode = 1;
  float customPolygonCount = 0;
  float pad_[3] = {0, 0, 0};  // std140 rounds the block up to 96 bytes
};
static_assert(offsetof(ParamsBlock, shadowMaskArea) == 0);
static_assert(offsetof(ParamsBlock, shadowMaskOffset) == 16);
static_assert(offsetof(ParamsBlock, ambientColor) == 32);
static_assert(offsetof(ParamsBlock, ambientIntensity) == 48);
static_assert(offsetof(ParamsBlock, ambientOnOffResult) == 52);
static_assert(offsetof(ParamsBlock, bitmaskId) == 56);
static_assert(offsetof(ParamsBlock, useNormalMap) == 60);
static_assert(offsetof(ParamsBlock, lightCount) == 64);
static_assert(offsetof(ParamsBlock, lightOnOff) == 68);
static_assert(offsetof(ParamsBlock, shadowOnOff) == 72);
static_assert(offsetof(ParamsBlock, inEditMode) == 76);
static_assert(offsetof(ParamsBlock, customPolygonCount) == 80);
static_assert(sizeof(ParamsBlock) == 96);

// One light as packing and selection see it: a per-frame snapshot of the component, its node's
// world transform and, for kind 5, its collider's shape. Lengths in world px, angles in degrees
// (as the component stores them); packing converts to radians.
struct LightInput {
  std::uint64_t key = 0;      // stable identity across frames (selection keeps choices by it)
  double kind_code = 0;       // the component's kind as a number; decoded by decode_kind_code()
  glm::vec2 position{0, 0};   // world position of the node
  float rotation = 0;         // world rotation θ of the node, degrees counter-clockwise
  std::uint32_t light_id = 0; // bit of the shadow map (0..31)
  std::uint32_t layers = 1;   // _lightToLayers
  engine::Color color;        // alpha unused
  float intensity = 1;
  std::int32_t blend_mode = 0;  // 0 multiplies; every other value adds

  // kind 0
  float inner_radius = 0, outer_radius = 0, falloff = 0;
  float source_radius = 0;  // the light's size, world px: 0 casts hard shadows
  float inner_angle_start = 0, inner_angle_end = 360, outer_angle_start = 0, outer_angle_end = 360;
  // kind 1: the rectangle and where its frame lies in the sprite-light texture
  glm::vec2 rect_size{0, 0};
  glm::vec2 uv_origin{0, 0}, uv_size{1, 1};
  // kinds 2 to 5
  float radius = 0, sides = 3, rect_width = 0, rect_height = 0;
  float falloff_range = 0, falloff_exponent = 0;
  // kind 5: light-local vertices (first vertex_count used), their mean; radius above is derived
  std::array<glm::vec2, kMaxPolygonVertices> vertices{};
  int vertex_count = 0;
  glm::vec2 vertex_mean{0, 0};

  bool operator==(const LightInput&) const = default;
};

// What pack_lights() wrote.
struct PackResult {
  int light_count = 0;           // valid slots
  int custom_polygon_count = 0;  // custom slots used
};

// Packs lights[chosen[0]], lights[chosen[1]], ... into slots 0, 1, ... in that order. Lights
// whose kind code decodes to none, and kind-5 lights with fewer than 3 vertices, contribute
// nothing and take no slot. Packing stops at kMaxLights slots; a kind-5 light beyond
// `max_custom_polygons` is skipped. Slots past the count and unused custom entries are zeroed.
// Sets params.lightCount and params.customPolygonCount; leaves every other PARAMS member alone.
PackResult pack_lights(std::span<const LightInput> lights, std::span<const std::uint32_t> chosen,
                       LightUniformsBlock& uniforms, LightParametricBlock& parametric, ParamsBlock& params,
                       int max_custom_polygons = kMaxCustomPolygons);

// Whether the receiver effect's angle code gives point light `l` (as pack_lights() packs it) an
// angular factor of 1 at every angle, so that a program without that code shades it the same: its
// outer span at least 360°, or its outer and inner spans both at least the 359.99° at which the
// code takes a sector as whole. The code forms each angle in degrees in 32-bit floats, so a span
// within their rounding of either threshold answers false and the angle code decides. False for
// the other kinds.
bool shades_as_full_circle(const LightInput& l);

// The source radius pack_lights() writes for `l` (R.z): that of a point light when it is finite
// and above 0, else 0 (hard shadows; a negative or NaN size has no meaning).
float soft_source_radius(const LightInput& l);

// Whether pack_lights() gives `l` the frame of the world: φ exactly 0, so that the turn into the
// light's frame leaves every offset as it is.
bool packs_unturned(const LightInput& l);

}  // namespace orvanta::lighting
