/*
 * Shades one fragment on the CPU: it tints the sprite texel, adds ambient light and sums the
 * contribution of each light slot in use. shade_receiver packs the parallel uniform arrays into a
 * LightSlot and uses the kind in P.w to pick a shape function. Those functions turn the fragment
 * into the light's frame, derive an attenuation from a distance and scale it by colour, intensity
 * and diffuse_factor. Point lights also read their bit in the shadow map, singly or averaged along
 * an arc. evaluated_lights walks the same slots with just the reject tests, so a change to a
 * kind's layout or reach has to be made in both.
 */
#include "assets/Orvanta/receiver_reference.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace orvanta::lighting {

using render::ShaderForm;
using glm::dvec2;
using glm::dvec3;
using glm::dvec4;

namespace {

// Floored modulo, whose result takes the sign of y: glsl_mod(-90, 360) is 270, where std::fmod
// would give -90. The angle code relies on that.
double glsl_mod(double x, double y) { return x - y * std::floor(x / y); }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double degrees(double r) { return r * (180.0 / 3.14159265358979323846); }

// Divides by b - a, so the edges must differ. calculatePointLight gets here only between its two
// radii, which rules out equal ones.
double smoothstep(double a, double b, double x) {
  const double t = clamp01((x - a) / (b - a));
  return t * t * (3.0 - 2.0 * t);
}

// The zero vector is pinned to angle 0, because atan2 answers 0 or ±π there depending on the signs
// of the zeros.
double angle_of(dvec2 v) { return (v.x == 0.0 && v.y == 0.0) ? 0.0 : std::atan2(v.y, v.x); }

// Rotates d by the angle whose cosine and sine are c and s. A pair that is not of unit length also
// scales the offset, which evaluated_lights allows for.
dvec2 to_local(dvec2 d, double c, double s) { return {d.x * c - d.y * s, d.x * s + d.y * c}; }

// Lambert term with the light direction lying in the plane, from the fragment back towards the
// light's centre. N = (0.6, 0, 0.8) with o = (-5, 0) gives L = (1, 0, 0) and a factor of 0.6. A
// flat normal would be perpendicular to any such L and go black, so it returns 1 instead;
// exact_flat chooses between an exact test and a tolerance of 0.001.
double diffuse_factor(dvec3 N, dvec2 o, bool exact_flat) {
  const double lean = glm::length(N - dvec3(0, 0, 1));
  const bool is_flat = exact_flat ? lean == 0.0 : lean < 0.001;
  if (is_flat) return 1.0;
  dvec3 L(0, 0, 1);
  if (o.x != 0.0 || o.y != 0.0) L = glm::normalize(dvec3(-o.x, -o.y, 0));
  return std::max(0.0, glm::dot(glm::normalize(N), L));
}

double falloff_band(ShaderForm form, double delta, double W, double x, double I) {
  if (delta <= 0.0) return I;
  if (delta < W) return I * clamp01(intPow10(form, 1.0 - delta / W, x));
  return 0.0;
}

// Even-odd test with a ray towards +x: an edge toggles the result when it spans l.y and lies to
// the right of l. The span is half-open, so a vertex exactly at the ray's height is not counted
// for both of its edges. At most four edges are read, whatever n says.
bool custom_inside(dvec2 l, int n, const PolygonEdges& edges) {
  bool inside = false;
  for (int j = 0; j < 4 && j < n; ++j) {
    const dvec2 a(edges[j].x, edges[j].y);
    const dvec2 b = a + dvec2(edges[j].z, edges[j].w);
    if ((a.y <= l.y && b.y > l.y) || (a.y > l.y && b.y <= l.y)) {
      const double chi = (b.x - a.x) * (l.y - a.y) - (b.y - a.y) * (l.x - a.x);
      if (a.y < b.y ? chi > 0.0 : chi < 0.0) inside = !inside;
    }
  }
  return inside;
}

// Returns 1e20 when no edge has any length, which puts the point beyond any ordinary falloff band.
double nearest_edge_distance(dvec2 l, int n, const PolygonEdges& edges) {
  double best = 1e20;
  for (int j = 0; j < 4 && j < n; ++j) {
    const dvec2 a(edges[j].x, edges[j].y);
    const dvec2 e(edges[j].z, edges[j].w);
    const double ee = glm::dot(e, e);
    if (ee > 0.0) {
      // h is the projection of l onto the edge, clamped so that points past an end measure to that
      // vertex. The ee test above keeps zero-length edges out of this division.
      const double h = clamp01(glm::dot(l - a, e) / ee);
      best = std::min(best, glm::length(l - a - e * h));
    }
  }
  return best;
}

dvec3 rgb(const dvec4& v) { return {v.x, v.y, v.z}; }

// The uniforms by name: where each lives in ReceiverUniforms and how many doubles it takes.
struct UniformRef {
  const char* name;
  // Set for a single double and null for vectors; set_receiver_uniform tells the two apart by this
  // pointer.
  double* scalar;
  dvec4* vectors;
  size_t count;  // vec4 elements (1 for a plain vec4)
  bool array;
};

// The rows point into u, so the table must not outlive it. A uniform without a row here cannot be
// set by name.
std::vector<UniformRef> uniform_table(ReceiverUniforms& u) {
  return {
      {"lightPositionsArr", nullptr, u.lightPositionsArr.data(), u.lightPositionsArr.size(), true},
      {"lightColorsArr", nullptr, u.lightColorsArr.data(), u.lightColorsArr.size(), true},
      {"lightParamsArr", nullptr, u.lightParamsArr.data(), u.lightParamsArr.size(), true},
      {"lightExtraDataArr", nullptr, u.lightExtraDataArr.data(), u.lightExtraDataArr.size(), true},
      {"lightExtraDataArr2", nullptr, u.lightExtraDataArr2.data(), u.lightExtraDataArr2.size(), true},
      {"customArr", nullptr, u.customArr.data(), u.customArr.size(), true},
      {"customTextureIndexArr", nullptr, u.customTextureIndexArr.data(), u.customTextureIndexArr.size(), true},
      {"shadowMaskArea", nullptr, &u.shadowMaskArea, 1, false},
      {"shadowMaskOffset", nullptr, &u.shadowMaskOffset, 1, false},
      {"ambientColor", nullptr, &u.ambientColor, 1, false},
      {"ambientIntensity", &u.ambientIntensity, nullptr, 0, false},
      {"ambientOnOffResult", &u.ambientOnOffResult, nullptr, 0, false},
      {"bitmaskId", &u.bitmaskId, nullptr, 0, false},
      {"useNormalMap", &u.useNormalMap, nullptr, 0, false},
      {"lightCount", &u.lightCount, nullptr, 0, false},
      {"lightOnOff", &u.lightOnOff, nullptr, 0, false},
      {"shadowOnOff", &u.shadowOnOff, nullptr, 0, false},
      {"inEditMode", &u.inEditMode, nullptr, 0, false},
      {"customPolygonCount", &u.customPolygonCount, nullptr, 0, false},
      {"alphaThreshold", &u.alphaThreshold, nullptr, 0, false},
  };
}

}  // namespace

render::Filter receiver_texture_filter(std::string_view name) {
  return name == "shadowMap" ? render::Filter::Nearest : render::Filter::Linear;
}

// A null or empty image reads as opaque white, which is how textures absent from the scene get
// their default.
dvec4 sample_texture(const RgbaImage* image, render::Filter filter, dvec2 uv) {
  if (!image || image->width <= 0 || image->height <= 0) return {1, 1, 1, 1};
  const auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, image->width - 1);
    y = std::clamp(y, 0, image->height - 1);
    const uint8_t* t = &image->rgba[(static_cast<size_t>(y) * image->width + x) * 4];
    return dvec4(t[0], t[1], t[2], t[3]) / 255.0;
  };
  // NaN and infinities become 0 here, because std::clamp lets NaN through and converting it to int
  // is undefined.
  const auto coord = [](double c, int size) { return std::isfinite(c) ? c * size : 0.0; };
  const double x = coord(uv.x, image->width);
  const double y = coord(uv.y, image->height);
  if (filter == render::Filter::Nearest) {
    // The clamp before the cast keeps huge coordinates within int range; texel then does the
    // actual clamping to the edge.
    return texel(static_cast<int>(std::clamp(std::floor(x), -1.0, 1e6)), static_cast<int>(std::clamp(std::floor(y), -1.0, 1e6)));
  }
  // Texel centres sit at half-integers, hence the shift by 0.5. For width 4 and u = 0.5, x is 2
  // and fx is 1.5, so texels 1 and 2 are mixed equally.
  const double fx = std::clamp(x - 0.5, -1.0, 1e6), fy = std::clamp(y - 0.5, -1.0, 1e6);
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  return (texel(x0, y0) * (1 - ax) + texel(x0 + 1, y0) * ax) * (1 - ay) +
         (texel(x0, y0 + 1) * (1 - ax) + texel(x0 + 1, y0 + 1) * ax) * ay;
}

Status set_receiver_uniform(ReceiverUniforms& uniforms, std::string_view name, std::span<const double> values) {
  for (const UniformRef& ref : uniform_table(uniforms)) {
    if (name != ref.name) continue;
    // The size checks come before any write, so a failed call leaves the uniforms as they were.
    const auto mismatch = [&](const std::string& expected) {
      return Error{ErrorCode::TypeMismatch, "uniform '" + std::string(name) + "' takes " + expected +
                                                                " values, got " + std::to_string(values.size())};
    };
    if (ref.scalar) {
      if (values.size() != 1) return mismatch("1");
      *ref.scalar = values[0];
    } else if (!ref.array) {
      if (values.size() != 4) return mismatch("4");
      *ref.vectors = dvec4(values[0], values[1], values[2], values[3]);
    } else {
      // An empty span is refused too. A 20-element light array accepts 4 to 80 doubles in steps of
      // 4.
      if (values.empty() || values.size() % 4 != 0 || values.size() > ref.count * 4) {
        return mismatch("a multiple of 4 up to " + std::to_string(ref.count * 4));
      }
      // Elements beyond those supplied keep their earlier values.
      for (size_t i = 0; i < values.size() / 4; ++i) {
        ref.vectors[i] = dvec4(values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
      }
    }
    return {};
  }
  return Error{ErrorCode::UnknownName, "unknown uniform '" + std::string(name) + "'"};
}

// ---- helpers ------------------------------------------------------------------------------------

double intPow10(ShaderForm form, double b, double x) {
  // Exponents outside 0 to 10 are clamped, which also keeps the table index below in bounds.
  const double c = std::clamp(x, 0.0, 10.0);
  if (form == ShaderForm::Glsl300) {
    // This form truncates the exponent and the other rounds it: x = 2.7 gives b² here and b³
    // below.
    const int e = static_cast<int>(c);
    const double b2 = b * b, b3 = b2 * b, b4 = b2 * b2;
    const double table[11] = {1.0, b, b2, b3, b4, b4 * b, b4 * b2, b4 * b3, b4 * b4, b4 * b4 * b, b4 * b4 * b2};
    return table[e];
  }
  const double e = std::floor(c + 0.5);
  // r starts at b, so exponent 0 needs its own exit.
  if (e < 0.5) return 1.0;
  double r = b;
  // Multiplies e - 1 times: for e = 3 it runs at i = 1 and 2 and stops at 3. The constant bound of
  // 10 mirrors GLSL ES 1.00, where loop limits must be constant.
  for (int i = 1; i < 10 && !(i > e - 0.5); ++i) r *= b;
  return r;
}

// The shader's threshold for an outer span of the whole circle (see kFullTurn there).
constexpr double kFullTurnDeg = 359.999;

// Wraps into [-180, 180): 270 becomes -90, and 180 becomes -180.
double normalizeDeg(double a) { return glsl_mod(glsl_mod(a + 180.0, 360.0) + 360.0, 360.0) - 180.0; }

// Measures both a and to forwards from `from`, so ranges may cross ±180. From 150 to 210, a = -170
// lies 40 degrees along a 60 degree range and is inside; both ends are included. A full turn needs
// the early return because its span would wrap to 0.
bool inAngleRange(double a, double from, double to) {
  if (std::abs(to - from) >= 359.99) return true;
  return glsl_mod(a - from + 360.0, 360.0) <= glsl_mod(to - from + 360.0, 360.0);
}

// Finds the middle direction of the side facing l, then measures along it from the apothem. With 4
// sides and radius 10 the apothem is 7.07, so l = (10, 0) gives 2.93. The r - radius term leaves
// the outline alone, since no point of the polygon is farther out than its corners, but it makes
// the distance past a corner radial.
double sdPolygon(dvec2 l, double radius, double sides) {
  const double k = std::max(3.0, std::floor(sides + 0.5));
  const double step = 6.2831853 / k;
  const double alpha = angle_of(l) + 3.1415926;
  const double r = glm::length(l);
  const double sigma = std::floor((alpha + step * 0.5) / step) * step;
  return std::max(r * std::cos(sigma - alpha) - radius * std::cos(step * 0.5), r - radius);
}

// Outside, the length of the positive excess; inside, the negative distance to the closest side.
// For half size (3, 2), point (6, 6) gives 5 and point (1, 1) gives -1.
double sdBox(dvec2 l, dvec2 half_size) {
  const dvec2 q(std::abs(l.x) - half_size.x, std::abs(l.y) - half_size.y);
  return glm::length(dvec2(std::max(q.x, 0.0), std::max(q.y, 0.0))) + std::min(std::max(q.x, q.y), 0.0);
}

// Takes its magnitude from nearest_edge_distance and its sign from a crossing test like
// custom_inside's, written separately for each form.
double sdOptimizedPolygon(ShaderForm form, dvec2 l, int n, const PolygonEdges& edges) {
  const double dist = nearest_edge_distance(l, n, edges);
  bool inside = false;
  for (int j = 0; j < 4 && j < n; ++j) {
    const dvec2 a(edges[j].x, edges[j].y);
    const dvec2 e(edges[j].z, edges[j].w);
    const dvec2 b = a + e;
    if (form == ShaderForm::Glsl300) {
      const double chi = e.x * (l.y - a.y) - e.y * (l.x - a.x);
      if (a.y <= l.y && l.y < b.y && chi > 0.0) inside = !inside;
      if (b.y <= l.y && l.y < a.y && chi < 0.0) inside = !inside;
    } else if ((a.y <= l.y && b.y > l.y) || (a.y > l.y && b.y <= l.y)) {
      double chi = (b.x - a.x) * (l.y - a.y) - (b.y - a.y) * (l.x - a.x);
      // Points practically on the edge line get chi 0, and the strict comparisons below then do
      // not toggle.
      if (std::abs(chi) < 0.00001) chi = 0.0;
      if (a.y < b.y ? chi > 0.0 : chi < 0.0) inside = !inside;
    }
  }
  return inside ? -dist : dist;
}

// ---- the six shapes -------------------------------------------------------------------------------

dvec3 calculatePointLight(ShaderForm form, dvec3 N, dvec3 B, dvec2 p, const LightSlot& s) {
  const dvec2 d = p - dvec2(s.P);
  const double q = glm::dot(d, d);
  // E.x and F.z are the inner and outer radii and E.w the falloff exponent, used for distance and
  // cone alike. The inner cone runs from E.y to E.z and the outer from F.x to F.y, in radians.
  const double r1 = s.E.x, r2 = s.F.z, f = s.E.w;
  if (q > r2 * r2) return dvec3(0);
  // F.w is an angle, so its cosine and sine are taken here; the other shapes carry the pair
  // ready-made in their slot.
  const dvec2 l = to_local(d, std::cos(s.F.w), std::sin(s.F.w));
  double t = 1.0;
  // Full strength within the inner radius. With radii 10 and 20, distance 15 and exponent 2,
  // smoothstep gives 0.5 and t is 0.25.
  if (q > r1 * r1) t = intPow10(form, 1.0 - smoothstep(r1, r2, std::sqrt(q)), f);
  const double a = normalizeDeg(degrees(angle_of(l)));
  const double inner_start = degrees(s.E.y), inner_end = degrees(s.E.z);
  const double outer_start = degrees(s.F.x), outer_end = degrees(s.F.y);
  if (!inAngleRange(a, outer_start, outer_end)) return dvec3(0);
  double g = 0.0;
  // A full-circle outer cone ignores the inner one, so such a light has no angular ramp.
  if (std::abs(outer_end - outer_start) >= kFullTurnDeg || inAngleRange(a, inner_start, inner_end)) {
    g = 1.0;
  } else if (inAngleRange(a, outer_start, inner_start)) {
    // Ramps from 0 at the outer edge to 1 at the inner edge. For an outer start of -60 and an
    // inner start of -30, a = -45 gives 15 / 30 = 0.5 before the power. The branch below mirrors
    // this at the other end.
    g = intPow10(form, glsl_mod(a - outer_start + 360.0, 360.0) / glsl_mod(inner_start - outer_start + 360.0, 360.0), f);
  } else if (inAngleRange(a, inner_end, outer_end)) {
    g = intPow10(form, glsl_mod(outer_end - a + 360.0, 360.0) / glsl_mod(outer_end - inner_end + 360.0, 360.0), f);
  }
  const double att = t * g;
  // The cut applies before the intensity R.x, so a very bright light still ends at the same
  // attenuation.
  if (att <= 0.001) return dvec3(0);
  return B * rgb(s.C) * att * diffuse_factor(N, l, true) * s.R.x;
}

// E.z and E.w are the sprite's size, E.x and E.y the cosine and sine of its rotation, and F its
// texture rectangle as origin and extent.
dvec3 calculateSpriteLight(dvec3 N, dvec3 B, dvec2 p, const LightSlot& s, const RgbaImage* sprite_texture) {
  const double w = s.E.z, h = s.E.w;
  // Also protects the divisions by w and h further down.
  if (w < 0.0001 || h < 0.0001) return dvec3(0);
  const dvec2 d = p - dvec2(s.P);
  // The larger side exceeds the half diagonal, so this circle never trims the rotated rectangle.
  const double reach = std::max(w, h);
  if (glm::dot(d, d) > reach * reach) return dvec3(0);
  const dvec2 l = to_local(d, s.E.x, s.E.y);
  if (std::abs(l.x) > w * 0.5 || std::abs(l.y) > h * 0.5) return dvec3(0);
  // Maps the rectangle to 0 to 1, with the light's centre at 0.5; F then picks the matching part
  // of the texture.
  const dvec2 st = dvec2(l.x * (1.0 / w), l.y * (1.0 / h)) + 0.5;
  const dvec4 T = sample_texture(sprite_texture, receiver_texture_filter("spriteLightTexture"),
                                 dvec2(s.F.x, s.F.y) + st * dvec2(s.F.z, s.F.w));
  if (T.a < 0.001) return dvec3(0);
  const dvec3 light = rgb(T) * rgb(s.C) * s.R.x * T.a;
  return B * light * diffuse_factor(N, l, false);
}

dvec3 calculateParametricRegularPolygon(ShaderForm form, dvec3 N, dvec3 B, dvec2 p, const LightSlot& s) {
  const double radius = std::max(0.1, s.E.x), sides = std::max(3.0, s.E.y);
  const dvec2 l = to_local(p - dvec2(s.P), s.E.z, s.E.w);
  // For a nonnegative band width this only saves work: sdPolygon is at least the distance minus
  // the radius, so falloff_band would return 0 here anyway.
  if (glm::length(l) > radius + s.F.y) return dvec3(0);
  const double att = falloff_band(form, sdPolygon(l, radius, sides), s.F.y, s.F.x, s.R.x);
  return B * rgb(s.C) * att * diffuse_factor(N, l, true);
}

dvec3 calculateParametricRectangleLight(ShaderForm form, dvec3 N, dvec3 B, dvec2 p, const LightSlot& s) {
  const dvec2 half_size(std::max(0.1, s.E.x) * 0.5, std::max(0.1, s.E.y) * 0.5);
  const dvec2 l = to_local(p - dvec2(s.P), s.E.z, s.E.w);
  // The half diagonal plus the band encloses the rounded outline of the falloff, so corners are
  // not cut.
  if (glm::length(l) > glm::length(half_size) + s.F.y) return dvec3(0);
  const double att = falloff_band(form, sdBox(l, half_size), s.F.y, s.F.x, s.R.x);
  return B * rgb(s.C) * att * diffuse_factor(N, l, false);
}

dvec3 calculateParametricCircleLight(ShaderForm form, dvec3 N, dvec3 B, dvec2 p, const LightSlot& s) {
  const double radius = std::max(0.1, s.E.x);
  const dvec2 l = to_local(p - dvec2(s.P), s.E.z, s.E.w);
  const double rho = glm::length(l);
  const double reach = radius + s.F.y;
  if (rho > reach) return dvec3(0);
  double att = 0.0;
  if (rho <= radius) {
    att = s.R.x;
  } else if (rho < reach) {
    att = s.R.x * clamp01(intPow10(form, 1.0 - (rho - radius) / s.F.y, s.F.x));
  }
  return B * rgb(s.C) * att * diffuse_factor(N, l, false);
}

dvec3 calculateParametricCustomPolygon(ShaderForm form, dvec3 N, dvec3 B, dvec2 p, const LightSlot& s,
                                       const PolygonEdges& edges) {
  // The layout differs from the other shapes: E is vertex count, band width, exponent and bounding
  // radius, F.x and F.y are the rotation, and F.z and F.w are the bounding circle's centre in the
  // light's frame.
  const int n = static_cast<int>(s.E.x);
  if (n < 3) return dvec3(0);
  const double W = s.E.y, x = s.E.z;
  const dvec2 d = p - dvec2(s.P);
  const dvec2 l = to_local(d, s.F.x, s.F.y);
  const dvec2 from_centre = l - dvec2(s.F.z, s.F.w);
  const double reach = s.E.w + W;
  if (glm::dot(from_centre, from_centre) > reach * reach) return dvec3(0);
  double delta = 0.0;
  // A band narrower than 1 counts as none: delta is set past W, so everything outside goes black
  // without measuring any edge.
  if (!custom_inside(l, n, edges)) delta = W < 1.0 ? W + 1.0 : sdOptimizedPolygon(form, l, n, edges);
  double att = s.R.x;
  if (delta > 0.0) {
    // Returning at delta >= W also ensures that W is positive in the division below.
    if (delta >= W) return dvec3(0);
    att = s.R.x * clamp01(intPow10(form, 1.0 - delta / W, x));
  }
  // Passes the unrotated offset d to diffuse_factor, where the other shapes pass the one in the
  // light's frame.
  return B * rgb(s.C) * att * diffuse_factor(N, d, false);
}

bool shadow_bit(ShaderForm form, const dvec4& m, double light_id) {
  // Eight lights share a channel: id 13 gives c = 1 and b = 5, bit 5 of green.
  const int n = static_cast<int>(light_id);
  const int c = n / 8;
  const int b = n - 8 * c;
  if (form == ShaderForm::Glsl300) {
    const double v = c == 0 ? m.r : c == 1 ? m.g : c == 2 ? m.b : m.a;
    // The shader works in 32-bit floats here; 255 × (k / 255) must truncate as it does on the GPU.
    const float scaled = 255.0f * static_cast<float>(v);
    // A negative id leaves b negative, and shifting by that would be undefined.
    if (b < 0 || b > 30) return false;
    return ((static_cast<int>(scaled) >> b) & 1) != 0;
  }
  // An id outside the four channels keeps v at 0 and reads as unset, whereas the form above falls
  // back to alpha.
  double v = 0.0;
  if (c == 0) v = m.r;
  else if (c == 1) v = m.g;
  else if (c == 2) v = m.b;
  else if (c == 3) v = m.a;
  // Extracts the bit arithmetically, as GLSL ES 1.00 has no integer bit operators. Byte 40 at bit
  // 5 gives 40.001 / 32, floored to 1, which is odd and so set. The 0.001 terms stop a value just
  // under a whole number from flooring one too low.
  return glsl_mod(std::floor((255.0 * v + 0.001) / std::exp2(b) + 0.001), 2.0) != 0.0;
}

namespace {

// The effect's softBit: the light's bit at world point q, bilinearly between texel centres where
// shadowMaskArea.xy gives the map's size.
double soft_bit(ShaderForm form, const ReceiverUniforms& u, const RgbaImage* shadow_map, dvec2 q, double light_id) {
  const render::Filter filter = receiver_texture_filter("shadowMap");
  const dvec2 uv = ((q - dvec2(u.shadowMaskOffset)) * dvec2(u.shadowMaskOffset.z, u.shadowMaskOffset.w)) /
                   dvec2(u.shadowMaskArea.z, u.shadowMaskArea.w);
  // Each texel is decoded to 0 or 1 before mixing, because blending the packed bytes would
  // scramble the bits.
  const auto bit = [&](dvec2 at) { return shadow_bit(form, sample_texture(shadow_map, filter, at), light_id) ? 1.0 : 0.0; };
  if (!(u.shadowMaskArea.x > 0.0 && u.shadowMaskArea.y > 0.0)) return bit(uv);
  const dvec2 size(u.shadowMaskArea.x, u.shadowMaskArea.y);
  const dvec2 t = uv * size - 0.5;
  // i + 0.5 and i + 1.5 are neighbouring texel centres, so the nearest filter returns exactly the
  // four texels around uv.
  const dvec2 i = glm::floor(t);
  const dvec2 f = t - i;
  const dvec2 c0 = (i + 0.5) / size, c1 = (i + 1.5) / size;
  const double bottom = bit(c0) * (1 - f.x) + bit({c1.x, c0.y}) * f.x;
  const double top = bit({c0.x, c1.y}) * (1 - f.x) + bit(c1) * f.x;
  return bottom * (1 - f.y) + top * f.y;
}

}  // namespace

double softShadow(ShaderForm form, const ReceiverUniforms& u, const RgbaImage* shadow_map, dvec2 p, const LightSlot& s) {
  const dvec2 d = p - dvec2(s.P);
  const double reach = glm::length(d);
  // Half the angle of the sampled arc: source radius over outer radius, limited to 0.5 radians.
  // The lower limit keeps the divisions below away from zero.
  const double alpha = std::clamp(s.R.z / std::abs(s.F.z), 0.0001, 0.5);
  const double theta = angle_of(d);
  // The same float constants as the effect's, so that the step is the same.
  const double h = static_cast<double>(6.2831853f) / std::ceil(static_cast<double>(25.132741f) / alpha);
  const double lo = theta - alpha, hi = theta + alpha;
  const double k = std::floor(lo / h + 0.5);
  double lit = 0.0;
  // The arc spans little more than 8 steps, so with partial cells at both ends 10 samples cover
  // it.
  for (int t = 0; t < 10; ++t) {
    const double at = (k + t) * h;
    // Weight is the overlap of this sample's cell with the arc, zero for cells beyond it. The
    // weights add up to hi - lo, which makes the quotient below a share from 0 to 1.
    const double w = std::max(0.0, std::min(hi, at + 0.5 * h) - std::max(lo, at - 0.5 * h));
    // Samples lie on the circle through p about the light, at p's own distance.
    lit += w * soft_bit(form, u, shadow_map, dvec2(s.P) + reach * dvec2(std::cos(at), std::sin(at)), s.P.z);
  }
  const double f = clamp01(lit / (hi - lo));
  return f * f * (3.0 - 2.0 * f);
}

// ---- the fragment stage -------------------------------------------------------------------------

namespace {

// Returns null for an absent name, which sample_texture reads as white. For the shadow map that
// means all bits set, so nothing is shadowed. The pointer refers into the scene's map.
const RgbaImage* scene_texture(const ReceiverScene& scene, const char* name) {
  auto it = scene.textures.find(name);
  return it == scene.textures.end() ? nullptr : &it->second;
}

// Whether point light `light_id` lights p as far as shadows go: shadows off, its bit set there,
// or edit mode.
bool point_light_shows(const ReceiverScene& scene, dvec2 p, double light_id) {
  const ReceiverUniforms& u = scene.uniforms;
  bool unshadowed = true;
  if (u.shadowOnOff != 0.0) {
    const dvec2 uv = ((p - dvec2(u.shadowMaskOffset)) * dvec2(u.shadowMaskOffset.z, u.shadowMaskOffset.w)) /
                     dvec2(u.shadowMaskArea.z, u.shadowMaskArea.w);
    const dvec4 texel = sample_texture(scene_texture(scene, "shadowMap"), receiver_texture_filter("shadowMap"), uv);
    unshadowed = shadow_bit(scene.form, texel, light_id);
  }
  return unshadowed || std::abs(u.inEditMode - 1.0) < 0.0001;
}

// Whether a point light of source radius `radius` is shaded by its penumbra in place of its own
// bit: a soft light of a material with the soft-shadow code, where shadows apply.
bool soft_point_light(const ReceiverScene& scene, double radius) {
  const ReceiverUniforms& u = scene.uniforms;
  // Edit mode is excluded so that the light goes through point_light_shows, which then shows it in
  // full.
  return scene.macros.soft_shadows && radius > 0.0 && u.shadowOnOff != 0.0 && !(std::abs(u.inEditMode - 1.0) < 0.0001);
}

// The shader's mayReach: x <= limit up to a hundred-thousandth above it (and for NaN).
bool may_reach(double x, double limit) { return !(x > limit + std::abs(limit) * 0.00001 + 0.00001); }

}  // namespace

int evaluated_lights(const ReceiverScene& scene, const FragmentInput& in) {
  const ReceiverUniforms& u = scene.uniforms;
  if (std::abs(u.lightOnOff) < 0.0001) return 0;
  const dvec2 p = in.world;
  int evaluated = 0;
  for (int i = 0; i < kLightSlots; ++i) {
    // lightCount is a double that may exceed the arrays; the loop bound caps it at kLightSlots.
    if (static_cast<double>(i) >= u.lightCount) break;
    const dvec4 P = u.lightPositionsArr[i], R = u.lightParamsArr[i], E = u.lightExtraDataArr[i],
                F = u.lightExtraDataArr2[i];
    const double kind = P.w;
    const dvec2 d = p - dvec2(P);
    const double dd = glm::dot(d, d);
    const bool sprite = kind > 0.5 && kind < 1.5;
    const bool rectangle = kind > 2.5 && kind < 3.5;
    const bool custom = kind > 4.5 && kind < 5.5;
    const bool shape = (kind > 1.5 && kind < 2.5) || rectangle || (kind > 3.5 && kind < 4.5);
    bool counts = false;
    if (kind > -0.5 && kind < 0.5) {
      counts = may_reach(dd, F.z * F.z) && (soft_point_light(scene, R.z) || point_light_shows(scene, p, P.z));
    } else if (sprite) {
      const double reach = std::max(E.z, E.w);
      counts = !(E.z < 0.0001 || E.w < 0.0001) && may_reach(dd, reach * reach);
    } else if (shape || (custom && static_cast<int>(E.x) >= 3)) {
      // The reach bound in world units: the light's frame (cos φ, sin φ) scales offsets by its length.
      const dvec2 axes = custom ? dvec2(F.x, F.y) : dvec2(E.z, E.w);
      const double reach = rectangle ? glm::length(dvec2(std::max(0.1, E.x) * 0.5, std::max(0.1, E.y) * 0.5)) + F.y
                           : custom  ? std::abs(E.w + E.y) + glm::length(dvec2(F.z, F.w))
                                     : std::max(0.1, E.x) + F.y;
      counts = may_reach(dd * glm::dot(axes, axes), reach * reach);
    }
    evaluated += counts ? 1 : 0;
  }
  return evaluated;
}

std::optional<dvec4> shade_receiver(const ReceiverScene& scene, const FragmentInput& in) {
  const ReceiverUniforms& u = scene.uniforms;
  const auto texture = [&](const char* name) { return scene_texture(scene, name); };
  const auto sample = [&](const char* name, dvec2 uv) { return sample_texture(texture(name), receiver_texture_filter(name), uv); };

  dvec4 o = sample("cc_spriteTexture", in.uv);
  // The alpha is stored as colour half a texture further along v, and its red channel is read.
  if (scene.macros.embedded_alpha) o.a = sample("cc_spriteTexture", in.uv + dvec2(0, 0.5)).r;
  dvec4 base;
  if (scene.macros.two_colored) {
    base.a = o.a * in.color.a;
    const dvec3 dark = rgb(in.dark);
    // With dark.a at 0 this blends between two tints: a black texel gives dark, a white one gives
    // the vertex colour. With dark.a at 1 the texel's alpha replaces the 1 in that blend, which
    // suits premultiplied texels.
    base = dvec4(((o.a - 1.0) * in.dark.a + 1.0 - rgb(o)) * dark + rgb(o) * rgb(in.color), base.a);
  } else {
    base = o * in.color;
  }
  // Both exits go through here, so the alpha test also applies with the lighting off.
  const auto finish = [&](dvec4 c) -> std::optional<dvec4> {
    if (scene.macros.alpha_test && c.a < u.alphaThreshold) return std::nullopt;
    return c;
  };
  if (std::abs(u.lightOnOff) < 0.0001) return finish(base);

  dvec3 N(0, 0, 1);
  // Expands 0 to 1 into -1 to 1. Without a normal map N stays exactly (0, 0, 1), for which
  // diffuse_factor is 1.
  if (u.useNormalMap == 1.0) N = glm::normalize(2.0 * rgb(sample("normalMap", in.uv)) - 1.0);
  dvec3 A(0);
  if (std::abs(u.ambientOnOffResult - 1.0) < 0.0001) A = rgb(u.ambientColor) * u.ambientIntensity;
  const dvec2 p = in.world;
  dvec3 S(0);
  // Counts the custom polygons met so far; their edge data is found by this order, not by light
  // slot.
  int k = 0;
  for (int i = 0; i < kLightSlots; ++i) {
    if (static_cast<double>(i) >= u.lightCount) break;
    const LightSlot s{u.lightPositionsArr[i], u.lightColorsArr[i], u.lightParamsArr[i], u.lightExtraDataArr[i],
                      u.lightExtraDataArr2[i]};
    const double kind = s.P.w;
    // R.y of 0 multiplies the light by the sprite's colour; any other value adds it independently
    // of the surface.
    const dvec3 B = s.R.y == 0.0 ? rgb(base) : dvec3(1);
    if (kind > -0.5 && kind < 0.5) {
      if (soft_point_light(scene, s.R.z)) {
        S += calculatePointLight(scene.form, N, B, p, s) * softShadow(scene.form, u, texture("shadowMap"), p, s);
      } else if (point_light_shows(scene, p, s.P.z)) {
        S += calculatePointLight(scene.form, N, B, p, s);
      }
    } else if (kind > 0.5 && kind < 1.5) {
      const dvec2 d = p - dvec2(s.P);
      const double reach = std::max(s.E.z, s.E.w);
      if (glm::dot(d, d) <= reach * reach) S += calculateSpriteLight(N, B, p, s, texture("spriteLightTexture"));
    } else if (kind > 1.5 && kind < 2.5) {
      S += calculateParametricRegularPolygon(scene.form, N, B, p, s);
    } else if (kind > 2.5 && kind < 3.5) {
      S += calculateParametricRectangleLight(scene.form, N, B, p, s);
    } else if (kind > 3.5 && kind < 4.5) {
      S += calculateParametricCircleLight(scene.form, N, B, p, s);
    } else if (kind > 4.5 && kind < 5.5) {
      int slot = -1;
      if (scene.form == ShaderForm::Glsl300) {
        if (k < 16) {
          // The indices are packed four to a vector: polygon k = 6 reads component 2 of vector 1.
          // An index outside 0 to 15 leaves the polygon dark.
          const int looked_up = static_cast<int>(u.customTextureIndexArr[k / 4][k % 4]);
          if (looked_up >= 0 && looked_up < 16) slot = looked_up;
        }
      } else if (k < 8) {
        slot = k;
      }
      if (slot >= 0) {
        // Each slot owns four consecutive elements, so slot 15 ends at element 63, the last of
        // customArr.
        const PolygonEdges edges{u.customArr[4 * slot], u.customArr[4 * slot + 1], u.customArr[4 * slot + 2],
                                 u.customArr[4 * slot + 3]};
        S += calculateParametricCustomPolygon(scene.form, N, B, p, s, edges);
      }
      // Advances even when no slot was found, so that later polygons keep their own edges.
      k += 1;
    }
  }
  // The sum is not clamped and may exceed 1; lighting leaves the alpha unchanged.
  return finish(dvec4(A * rgb(base) + S, base.a));
}

}  // namespace orvanta::lighting
