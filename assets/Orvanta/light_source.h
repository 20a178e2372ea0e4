// LightSource (class id "3f8b2gb2MdDmLKfS4MVBLC+"): the component that makes its node a 2D
// light. It holds data only: the kind (LightKind), colour, intensity, blend mode, the mask of
// receive layers it may light and the shape fields of its kind. The light sits at its node's
// world position and turns with its node's world rotation; it has no position or angle of its
// own. Each frame the lighting system takes a snapshot() of every active light for packing
// (light_packing.h). Kind 5 takes its polygon from the cc.PolygonCollider2D on the same node. A
// point light may have a size, its source radius, which softens the edges of its shadows.
//
// Also here, as pure functions: the derived values (the sector's outer angles, the custom
// polygon's vertex mean and bounding radius) and the extent of every kind (the content size and
// anchor that the node's UITransform shows in the editor). apply_extent() writes the extent to
// the node's UITransform; the component never does so on its own at run time, because the stored
// scene already carries the extents and a running light is not resized.
//
// Lengths are world pixels: the node's world scale does not multiply them (the lights that hang
// under scaled nodes in the demonstration scene sit at world scale 1, and a light's reach should
// not change when an animation scales its parent).
#pragma once

#include <cstdint>
#include <span>

#include <glm/vec2.hpp>

#include "assets/Orvanta/light_packing.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/value_types.h"

namespace orvanta::engine {
class ClassRegistry;
class Node;
}  // namespace orvanta::engine

namespace orvanta::lighting {

class PolygonCollider2D;

inline constexpr const char* kLightSourceClassId = "3f8b2gb2MdDmLKfS4MVBLC+";

// --- derived values ---

struct SectorAngles {
  float outer_start = 0;  // degrees
  float outer_end = 0;
};
// The lit sector around an inner sector: start − expand to end + expand.
SectorAngles outer_sector(float inner_start, float inner_end, float expand);
// A counter-clockwise span from start to end of 360° or more is the whole circle.
bool is_full_circle(float outer_start, float outer_end);

// The custom polygon as the GPU takes it: at most the first kMaxPolygonVertices points (each
// plus the collider offset), their mean and the largest distance from the mean to a vertex.
// `lit` is false with fewer than 3 points: such a light gives nothing.
struct PolygonShape {
  std::array<glm::vec2, kMaxPolygonVertices> vertices{};
  int vertex_count = 0;
  glm::vec2 mean{0, 0};
  float radius = 0;
  bool lit = false;
};
// A collider with more than 4 points is cut to its first 4, closed back to the first: the GPU
// reads only 4 edges, and the mean and radius must bound what is actually drawn.
PolygonShape polygon_shape(std::span<const glm::vec2> points, glm::vec2 offset = {0, 0});

// The light's bounding box in its node's frame, as a content size and an anchor (where the
// light's origin lies in the box, 0..1 per axis).
struct LightExtent {
  engine::Size size;
  glm::vec2 anchor{0.5f, 0.5f};
  friend bool operator==(const LightExtent&, const LightExtent&) = default;
};

class LightSource : public engine::Component {
 public:
  // --- fields (see the member list for the defaults and why) ---
  LightKind kind() const { return light_type_; }
  void set_kind(LightKind kind) { light_type_ = kind; }
  float intensity() const { return intensity_; }
  void set_intensity(float v) { intensity_ = v; }
  engine::Color color() const { return color_; }
  void set_color(engine::Color c) { color_ = c; }
  // Every non-zero stored value behaves as Additive.
  LightBlendMode blend_mode() const { return blend_mode_ == 0 ? LightBlendMode::Multiply : LightBlendMode::Additive; }
  std::int32_t stored_blend_mode() const { return blend_mode_; }
  void set_blend_mode(std::int32_t v) { blend_mode_ = v; }
  std::uint32_t light_to_layers() const { return light_to_layers_; }
  void set_light_to_layers(std::uint32_t mask) { light_to_layers_ = mask; }

  float inner_radius() const { return inner_radius_; }
  void set_inner_radius(float v) { inner_radius_ = v; }
  float outer_radius() const { return outer_radius_; }
  void set_outer_radius(float v) { outer_radius_ = v; }
  float falloff() const { return falloff_; }
  void set_falloff(float v) { falloff_ = v; }
  // The size of the light itself (world px): 0 casts hard shadows, more softens their edges
  // (receiver effect, SOFT_SHADOWS). Point lights only.
  float source_radius() const { return source_radius_; }
  void set_source_radius(float v) { source_radius_ = v; }
  float inner_angle_start() const { return inner_angle_start_; }
  float inner_angle_end() const { return inner_angle_end_; }
  float expand_angle() const { return expand_angle_; }
  float outer_angle_start() const { return outer_angle_start_; }
  float outer_angle_end() const { return outer_angle_end_; }
  // These keep the outer angles in step (outer = inner ∓ expand).
  void set_inner_angles(float start, float end);
  void set_expand_angle(float expand);

  float radius() const { return radius_; }
  void set_radius(float v) { radius_ = v; }
  float sides() const { return sides_; }
  void set_sides(float v) { sides_ = v; }
  float rect_width() const { return rect_width_; }
  float rect_height() const { return rect_height_; }
  void set_rect_size(float width, float height) { rect_width_ = width, rect_height_ = height; }
  float falloff_range() const { return falloff_range_; }
  void set_falloff_range(float v) { falloff_range_ = v; }
  float falloff_exponent() const { return falloff_exponent_; }
  void set_falloff_exponent(float v) { falloff_exponent_ = v; }
  const engine::AssetRef& light_sprite_frame() const { return light_sprite_frame_; }
  void set_light_sprite_frame(engine::AssetRef frame) { light_sprite_frame_ = std::move(frame); }

  // --- derived ---
  // The collider on this node that gives a kind-5 light its shape, or nullptr.
  const PolygonCollider2D* shape_collider() const;
  // The kind-5 polygon from that collider (not lit without one).
  PolygonShape polygon() const;
  // Recomputes the derived fields: the outer angles from the inner ones and the expand angle,
  // and for kind 5 `_radius` from the collider.
  void refresh_derived();
  // The extent of this light; a sprite light's rectangle is `sprite_rect` (its node's content
  // size, which the frame sets).
  LightExtent extent(engine::Size sprite_rect) const;
  // Writes extent() to the node's UITransform, if it has one (editing and tools).
  void apply_extent();

  // The per-frame snapshot for packing: the node's current world position and rotation, and the
  // shape. The sprite frame's place in the sprite-light texture comes from the caller, who
  // resolves frames (uv_origin: the frame's lower-left corner, uv_size: to the upper-right).
  LightInput snapshot(std::uint32_t light_id, glm::vec2 uv_origin = {0, 0}, glm::vec2 uv_size = {1, 1}) const;

  static void register_class(engine::ClassRegistry& classes);

 private:
  // Defaults. A stored field that equals its default is left out of the scene, so each stored
  // value seen in the demonstration scene is known not to be the default; the choices below
  // are the natural neutral values that avoid every stored value.
  //   _innerRadius 0      every stored light writes it (kinds 1-5 carry 100), so 0 keeps a new
  //                       point light bright at its centre and fading all the way out
  //   _lightType Point, _blendMode 0 (Multiply)
  //   _intensity 1        stored 0.9 and 1.3 differ; the sprite and regular-polygon lights that
  //                       rely on it show their colour unscaled
  //   _radius 100, _rectWidth/_rectHeight 100 × 100, _outerRadius 200   sizes of a new light
  //   _falloffRange 50, _falloffExponent 5   a visible band for a new parametric light; every
  //                       stored parametric light writes both (stored exponents 1, 2, 3, 4, 6)
  //   _sides 6            stored 5 and 8 differ
  //   _falloff 1          stored 2 and 5 differ and 0 would cut a hard edge: the three point
  //                       lights that rely on it fade linearly from inner to outer radius
  //   angles 0, 360, expand 0, outer 0 to 360   a full circle, as lights that store no angle need
  //   _lightToLayers 1    shares bit 0 with the receivers' default receive layer 1, with 3 and 5
  //   _color white        the eight lights that rely on it light in the receiver's own colours
  //   _sourceRadius 0     hard shadows: no stored light has a size, so the stored scene looks as
  //                       it always did and saves without the field
  float inner_radius_ = 0;
  LightKind light_type_ = LightKind::Point;
  float intensity_ = 1;
  float radius_ = 100;
  float falloff_range_ = 50;
  float falloff_exponent_ = 5;
  float outer_radius_ = 200;
  float sides_ = 6;
  std::int32_t blend_mode_ = 0;
  float falloff_ = 1;
  float inner_angle_start_ = 0;
  float inner_angle_end_ = 360;
  float expand_angle_ = 0;
  float outer_angle_start_ = 0;
  float outer_angle_end_ = 360;
  float rect_width_ = 100;
  float rect_height_ = 100;
  std::uint32_t light_to_layers_ = 1;
  engine::Color color_{255, 255, 255, 255};
  engine::AssetRef light_sprite_frame_;
  float source_radius_ = 0;
};

// The extent of a light described by a snapshot (lengths in the node's frame).
LightExtent light_extent(const LightInput& light);

}  // namespace orvanta::lighting
