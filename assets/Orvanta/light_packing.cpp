#include "assets/Orvanta/light_packing.h"

#include <cmath>

namespace orvanta::lighting {

namespace {

constexpr double kPi = 3.14159265358979323846;

float radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

void set_component(Vec4f& v, int component, float value) {
  switch (component) {
    case 0: v.x = value; break;
    case 1: v.y = value; break;
    case 2: v.z = value; break;
    default: v.w = value; break;
  }
}

}  // namespace

std::optional<LightKind> decode_kind_code(double code) {
  // The stored codes are whole numbers: answer those without rounding (NaN fails the range test).
  if (code >= 0.0 && code <= 5.0) {
    const int whole = static_cast<int>(code);
    if (static_cast<double>(whole) == code) return static_cast<LightKind>(whole);
  }
  if (!std::isfinite(code)) return std::nullopt;
  const double nearest = std::round(code);
  // Strictly within 0.5: a half value belongs to neither neighbour. This also keeps −0.5 and
  // everything below out, where rounding towards zero would have made them Point lights.
  if (!(std::fabs(code - nearest) < 0.5)) return std::nullopt;
  if (nearest < 0.0 || nearest > 5.0) return std::nullopt;
  return static_cast<LightKind>(static_cast<int>(nearest));
}

PackResult pack_lights(std::span<const LightInput> lights, std::span<const std::uint32_t> chosen,
                       LightUniformsBlock& uniforms, LightParametricBlock& parametric, ParamsBlock& params,
                       int max_custom_polygons) {
  uniforms = LightUniformsBlock{};
  parametric = LightParametricBlock{};
  if (max_custom_polygons > kMaxCustomPolygons) max_custom_polygons = kMaxCustomPolygons;

  PackResult out;
  for (std::uint32_t index : chosen) {
    if (out.light_count == kMaxLights) break;
    if (index >= lights.size()) continue;
    const LightInput& l = lights[index];
    const std::optional<LightKind> kind = decode_kind_code(l.kind_code);
    if (!kind) continue;
    if (*kind == LightKind::ParametricCustomPolygon &&
        (l.vertex_count < 3 || out.custom_polygon_count >= max_custom_polygons))
      continue;

    const int i = out.light_count++;
    // φ = −θ: the shader turns world offsets into the light's frame with (cos φ, sin φ).
    const float phi = -radians(l.rotation);
    const float c = std::cos(phi), s = std::sin(phi);

    uniforms.lightPositionsArr[i] = {l.position.x, l.position.y, static_cast<float>(l.light_id),
                                     static_cast<float>(static_cast<int>(*kind))};
    uniforms.lightColorsArr[i] = {l.color.r / 255.0f, l.color.g / 255.0f, l.color.b / 255.0f, 1.0f};
    uniforms.lightParamsArr[i] = {l.intensity, l.blend_mode == 0 ? 0.0f : 1.0f, soft_source_radius(l), 0};

    Vec4f& e = parametric.lightExtraDataArr[i];
    Vec4f& f = parametric.lightExtraDataArr2[i];
    switch (*kind) {
      case LightKind::Point:
        e = {l.inner_radius, radians(l.inner_angle_start), radians(l.inner_angle_end), l.falloff};
        f = {radians(l.outer_angle_start), radians(l.outer_angle_end), l.outer_radius, phi};
        break;
      case LightKind::Sprite:
        e = {c, s, l.rect_size.x, l.rect_size.y};
        f = {l.uv_origin.x, l.uv_origin.y, l.uv_size.x, l.uv_size.y};
        break;
      case LightKind::ParametricRegularPolygon:
        e = {l.radius, l.sides, c, s};
        f = {l.falloff_exponent, l.falloff_range, 0, 0};
        break;
      case LightKind::ParametricRectangle:
        e = {l.rect_width, l.rect_height, c, s};
        f = {l.falloff_exponent, l.falloff_range, 0, 0};
        break;
      case LightKind::ParametricCircle:
        e = {l.radius, 0, c, s};
        f = {l.falloff_exponent, l.falloff_range, 0, 0};
        break;
      case LightKind::ParametricCustomPolygon: {
        const int n = l.vertex_count < kMaxPolygonVertices ? l.vertex_count : kMaxPolygonVertices;
        const int k = out.custom_polygon_count++;
        e = {static_cast<float>(n), l.falloff_range, l.falloff_exponent, l.radius};
        f = {c, s, l.vertex_mean.x, l.vertex_mean.y};
        for (int j = 0; j < n; ++j) {
          const glm::vec2 a = l.vertices[j];
          const glm::vec2 b = l.vertices[(j + 1) % n];
          parametric.customArr[k * kMaxPolygonVertices + j] = {a.x, a.y, b.x - a.x, b.y - a.y};
        }
        set_component(uniforms.customTextureIndexArr[k / 4], k % 4, static_cast<float>(k));
        break;
      }
    }
  }
  params.lightCount = static_cast<float>(out.light_count);
  params.customPolygonCount = static_cast<float>(out.custom_polygon_count);
  return out;
}

bool shades_as_full_circle(const LightInput& l) {
  if (decode_kind_code(l.kind_code) != LightKind::Point) return false;
  // The spans as the shader forms them from the packed radians, in double; the margin lies well
  // past what 32-bit rounding of the two angles and their difference can move it.
  const auto span_at_least = [](float start, float end, double limit) {
    const double a = static_cast<double>(radians(start)) * (180.0 / kPi);
    const double b = static_cast<double>(radians(end)) * (180.0 / kPi);
    return std::abs(b - a) >= limit + 1e-3 + 1e-6 * (std::abs(a) + std::abs(b));
  };
  return span_at_least(l.outer_angle_start, l.outer_angle_end, 360.0) ||
         (span_at_least(l.outer_angle_start, l.outer_angle_end, 359.99) &&
          span_at_least(l.inner_angle_start, l.inner_angle_end, 359.99));
}

float soft_source_radius(const LightInput& l) {
  if (decode_kind_code(l.kind_code) != LightKind::Point) return 0.0f;
  // NaN fails the comparison; an infinite size would make every tap's weight infinite.
  return l.source_radius > 0.0f && std::isfinite(l.source_radius) ? l.source_radius : 0.0f;
}

bool packs_unturned(const LightInput& l) { return radians(l.rotation) == 0.0f; }

}  // namespace orvanta::lighting
