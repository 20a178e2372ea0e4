// LightEditor: the inspector's editing model, apart from any drawing. It holds a list of lights
// (the current area's), which one is selected, which of its fields is selected, and changes that
// field by whole steps, clamped to the field's valid range, so that the picture follows in the
// next frame. The fields offered depend on the light's kind: the common ones (kind, colour,
// intensity, blend mode, the node's rotation, layer mask) and those that shape that kind (for a
// point light also its source radius, the softness of its shadows' edges). After
// every change the light's derived values and extent are brought up to date (the extent is the
// box that dragging hits).
//
// What it does not do: draw, read input, find lights in a scene (the inspector hands it the
// list), or keep anything of a light it no longer lists. Lights are followed by weak reference,
// so a light destroyed meanwhile just drops out of reach.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/weak_ref.h"

namespace orvanta::lighting {
class LightSource;
}

namespace orvanta::app {

enum class LightField {
  Kind,
  ColorR,
  ColorG,
  ColorB,
  Intensity,
  BlendMode,
  Rotation,  // the node's own rotation, degrees: a light turns with its node
  LayerMask,
  InnerRadius,
  OuterRadius,
  Falloff,
  InnerAngleStart,
  InnerAngleEnd,
  ExpandAngle,
  SpriteFrame,
  Radius,
  Sides,
  RectWidth,
  RectHeight,
  FalloffRange,
  FalloffExponent,
  SourceRadius,  // a point light's size, which softens its shadows' edges
};

// A field's name as the inspector shows it, its step and its range. For a field whose range
// depends on another (the inner radius stays within the outer one) the range here is the widest.
struct FieldRule {
  LightField field;
  const char* name;
  float step;
  float min;
  float max;
};
const FieldRule& field_rule(LightField field);

// The fields a light of kind code `kind` offers, in the order the inspector lists them.
std::span<const LightField> fields_of_kind(int kind);

// The layer masks the layer-mask field steps through (the current one joins the list when it is
// none of these).
std::span<const std::uint32_t> layer_mask_choices();

class LightEditor {
 public:
  // Replaces the list; keeps the selected light when it is still listed, else selects the first.
  void set_lights(const std::vector<lighting::LightSource*>& lights);
  // The sprite frames the sprite-frame field steps through.
  void set_sprite_frames(std::vector<engine::AssetRef> frames) { frames_ = std::move(frames); }

  int light_count() const { return static_cast<int>(lights_.size()); }
  int selected_index() const { return selected_; }
  // The selected light, or null (none listed, or it is gone).
  lighting::LightSource* selected() const;
  // Selects the light `step` places on, wrapping; or `light` itself (false when not listed).
  void step_light(int step);
  bool select(const lighting::LightSource* light);

  // The fields of the selected light's kind, and which of them is selected.
  std::span<const LightField> fields() const;
  LightField selected_field() const;
  int selected_field_index() const { return field_; }
  void step_field(int step);
  void select_field(int index);

  // Changes the selected field of the selected light by `steps` whole steps, clamped; false when
  // nothing changed (no light, or already at the end of its range).
  bool change(int steps);
  bool change(LightField field, int steps);

  // The field's current value on the selected light, as a number (kind code, channel 0-255,
  // mask as an integer, sprite frame as its place in the frame list, -1 when not listed).
  double value(LightField field) const;
  // The same as text for the panel: "outer radius 545.8".
  std::string row_text(LightField field) const;

 private:
  std::vector<engine::WeakRef<lighting::LightSource>> lights_;
  std::vector<engine::AssetRef> frames_;
  int selected_ = 0;
  int field_ = 0;
};

}  // namespace orvanta::app
