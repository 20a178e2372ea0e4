/*
 * Assembles receiver scenes through chained calls and turns them into shade requests. Each light
 * function fills a LightInput and wraps it in a Light, whose setters change that copy in place.
 * SceneBuilder only records what it is given: lights, switches in its own PARAMS block, mends and
 * the fragment's values. Packing waits until build(), which works on copies and leaves the builder
 * as it was, so one scene can be built for both shader forms, each with its own polygon limit.
 */
#include "assets/Orvanta/testing/receiver_cases.h"

#include <utility>

#include "assets/Orvanta/light_source.h"

namespace orvanta::lighting::testing {

namespace {

// White, additive, intensity 1, at the origin.
LightInput of_kind(LightKind kind) {
  LightInput l;
  l.kind_code = static_cast<double>(static_cast<std::int32_t>(kind));
  l.blend_mode = 1;
  return l;
}

// A parametric kind with its falloff band.
LightInput banded(LightKind kind, float exponent, float range) {
  LightInput l = of_kind(kind);
  l.falloff_exponent = exponent;
  l.falloff_range = range;
  return l;
}

}  // namespace

Light& Light::at(float x, float y) {
  input_.position = {x, y};
  return *this;
}

Light& Light::turned(float degrees) {
  input_.rotation = degrees;
  return *this;
}

Light& Light::rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  input_.color = {r, g, b, 255};
  return *this;
}

Light& Light::additive(float intensity) {
  input_.intensity = intensity;
  input_.blend_mode = 1;
  return *this;
}

Light& Light::multiplying(float intensity) {
  input_.intensity = intensity;
  input_.blend_mode = 0;
  return *this;
}

Light& Light::id(std::uint32_t light_id) {
  input_.light_id = light_id;
  return *this;
}

// The outer angles are derived from the inner ones and `expand`, so all four are written together.
// A second call replaces the whole sector rather than widening the first.
Light& Light::sector(float inner_start, float inner_end, float expand) {
  const SectorAngles outer = outer_sector(inner_start, inner_end, expand);
  input_.inner_angle_start = inner_start;
  input_.inner_angle_end = inner_end;
  input_.outer_angle_start = outer.outer_start;
  input_.outer_angle_end = outer.outer_end;
  return *this;
}

Light& Light::source_radius(float radius) {
  input_.source_radius = radius;
  return *this;
}

Light point_light(float inner_radius, float outer_radius, float falloff) {
  LightInput l = of_kind(LightKind::Point);
  l.inner_radius = inner_radius;
  l.outer_radius = outer_radius;
  l.falloff = falloff;
  return Light(l);
}

Light sprite_light(float width, float height, glm::vec2 uv_origin, glm::vec2 uv_size) {
  LightInput l = of_kind(LightKind::Sprite);
  l.rect_size = {width, height};
  l.uv_origin = uv_origin;
  l.uv_size = uv_size;
  return Light(l);
}

Light regular_polygon_light(float radius, float sides, float exponent, float range) {
  LightInput l = banded(LightKind::ParametricRegularPolygon, exponent, range);
  l.radius = radius;
  l.sides = sides;
  return Light(l);
}

Light rectangle_light(float width, float height, float exponent, float range) {
  LightInput l = banded(LightKind::ParametricRectangle, exponent, range);
  l.rect_width = width;
  l.rect_height = height;
  return Light(l);
}

Light circle_light(float radius, float exponent, float range) {
  LightInput l = banded(LightKind::ParametricCircle, exponent, range);
  l.radius = radius;
  return Light(l);
}

Light custom_polygon_light(const std::vector<glm::vec2>& points, float exponent, float range) {
  LightInput l = banded(LightKind::ParametricCustomPolygon, exponent, range);
  // As LightSource::snapshot() takes it from the collider.
  const PolygonShape shape = polygon_shape(points);
  // All four values come from one polygon_shape() result, so the vertices, their count, the mean
  // and the radius describe the same cut of the polygon. The radius is measured here, whereas
  // circle_light() takes it from the caller.
  l.vertices = shape.vertices;
  l.vertex_count = shape.vertex_count;
  l.vertex_mean = shape.mean;
  l.radius = shape.radius;
  return Light(l);
}

SceneBuilder::SceneBuilder() {
  // As the lighting system switches a receiver, but for the ambient term.
  params_.ambientOnOffResult = 0;
  params_.lightOnOff = 1;
  params_.useNormalMap = 0;
  params_.shadowOnOff = 0;
  params_.inEditMode = 0;
}

SceneBuilder& SceneBuilder::light(const Light& light) {
  lights_.push_back(light.input());
  // Keys count from 1, because the size is read after the push: the first light gets 1, the second
  // 2. Adding the same Light twice therefore still gives two different keys, and the caller's
  // Light keeps its own.
  lights_.back().key = lights_.size();
  return *this;
}

SceneBuilder& SceneBuilder::ambient(Vec4f color, float intensity) {
  params_.ambientOnOffResult = 1;
  params_.ambientColor = color;
  params_.ambientIntensity = intensity;
  return *this;
}

// Sets the switch and the image together. A later texture("normalMap", ...) replaces the image but
// leaves the switch on.
SceneBuilder& SceneBuilder::normal_map(int width, int height, std::vector<std::uint8_t> rgba) {
  params_.useNormalMap = 1;
  return texture("normalMap", width, height, std::move(rgba));
}

// The switch follows `mapping.on`, so a mapping that is off leaves shadows off even though its
// offset and area are still written.
SceneBuilder& SceneBuilder::shadows(const ShadowInputs& mapping) {
  params_.shadowOnOff = mapping.on ? 1.0f : 0.0f;
  params_.shadowMaskOffset = mapping.mask_offset;
  params_.shadowMaskArea = mapping.mask_area;
  return *this;
}

SceneBuilder& SceneBuilder::edit_mode() {
  params_.inEditMode = 1;
  return *this;
}

SceneBuilder& SceneBuilder::custom_polygon_limit(int limit) {
  custom_polygon_limit_ = limit;
  return *this;
}

SceneBuilder& SceneBuilder::alpha_threshold(float threshold) {
  request_.uniforms.emplace_back("alphaThreshold", std::vector<float>{threshold});
  return *this;
}

// The change is kept and run again at every build(), on freshly packed blocks, so it should not
// rely on being called just once.
SceneBuilder& SceneBuilder::mend(std::function<void(ReceiverBlocks&)> change) {
  mends_.push_back(std::move(change));
  return *this;
}

SceneBuilder& SceneBuilder::texture(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
  request_.textures[name] = RgbaImage{width, height, std::move(rgba)};
  return *this;
}

SceneBuilder& SceneBuilder::color(V4 c) {
  request_.color = c;
  return *this;
}

SceneBuilder& SceneBuilder::dark(V4 c) {
  request_.dark = c;
  return *this;
}

SceneBuilder& SceneBuilder::uv(float u, float v) {
  request_.uv = {u, v};
  return *this;
}

SceneBuilder& SceneBuilder::macro(const std::string& m) {
  request_.macros.push_back(m);
  return *this;
}

SceneBuilder& SceneBuilder::at(float x, float y) {
  request_.points.push_back({x, y});
  return *this;
}

ShadeRequest SceneBuilder::build(render::ShaderForm form) const {
  std::vector<std::uint32_t> chosen(lights_.size());
  // The identity choice 0, 1, 2, ... hands pack_lights() the lights in the order they were added.
  for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = static_cast<std::uint32_t>(i);
  // A limit set by the test wins for either form, and a limit of 0 counts as set, since value_or()
  // falls back only when the optional is empty.
  const int limit = custom_polygon_limit_.value_or(form == render::ShaderForm::Glsl300 ? kMaxCustomPolygons
                                                                                       : kMaxCustomPolygonsGles2);
  ReceiverBlocks blocks;
  blocks.params = params_;
  pack_lights(lights_, chosen, blocks.uniforms, blocks.parametric, blocks.params, limit);
  // Mends come last because packing would otherwise be free to overwrite their values. Each one
  // sees what the mends before it wrote.
  for (const auto& change : mends_) change(blocks);
  ShadeRequest r = request_;
  r.blocks = blocks;
  return r;
}

}  // namespace orvanta::lighting::testing
