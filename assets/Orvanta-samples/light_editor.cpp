/*
 * Edits one light through two indices: one into the listed lights, the other into the field list
 * of the selected light's kind. fields_of_kind picks that list, field_rule gives the step and
 * limits, and value reads a field as a double. A change reads the value, writes through the
 * light's setters, then reads again to learn whether anything moved. Switching the light or its
 * kind here also trims the field index, because the lists differ in length. row_text formats the
 * same value for display.
 */
#include "assets/Orvanta-samples/light_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "assets/Orvanta/light_source.h"
#include "engine/core/node.h"

namespace orvanta::app {
namespace {

using lighting::LightKind;
using lighting::LightSource;

// Ranges wide enough for every stored light (radii up to 545.8, polygon radius 481.8, a strip
// 590.7 wide) with room to grow, and narrow enough that a light never swallows the whole scene.
// A source radius of 100 softens a light of the smallest stored reach (222.8) to nearly the
// widest penumbra the receiver draws (half a radian each side of the edge).
constexpr std::array<FieldRule, 22> kRules{{
    {LightField::Kind, "kind", 1, 0, 5},
    {LightField::ColorR, "red", 15, 0, 255},
    {LightField::ColorG, "green", 15, 0, 255},
    {LightField::ColorB, "blue", 15, 0, 255},
    {LightField::Intensity, "intensity", 0.1f, 0, 4},
    {LightField::BlendMode, "blend mode", 1, 0, 1},
    {LightField::Rotation, "rotation", 5, -360, 360},
    {LightField::LayerMask, "layer mask", 1, 0, 0},
    {LightField::InnerRadius, "inner radius", 10, 0, 2000},
    {LightField::OuterRadius, "outer radius", 10, 0, 2000},
    {LightField::Falloff, "falloff", 1, 0, 10},
    {LightField::InnerAngleStart, "inner angle start", 5, -360, 360},
    {LightField::InnerAngleEnd, "inner angle end", 5, -360, 720},
    {LightField::ExpandAngle, "expand angle", 1, 0, 180},
    {LightField::SpriteFrame, "sprite frame", 1, 0, 0},
    {LightField::Radius, "radius", 10, 0, 2000},
    {LightField::Sides, "sides", 1, 3, 16},
    {LightField::RectWidth, "rect width", 10, 0, 4000},
    {LightField::RectHeight, "rect height", 10, 0, 4000},
    {LightField::FalloffRange, "falloff range", 5, 0, 500},
    {LightField::FalloffExponent, "falloff exponent", 1, 0, 10},
    {LightField::SourceRadius, "source radius", 5, 0, 100},
}};

// All six lists begin with the same eight fields in the same order, so positions 0 to 7 keep their
// meaning when the light or its kind changes. From position 8 on, the same index can name another
// field: the inner radius here, the sprite frame for a sprite light.
constexpr LightField kPointFields[] = {
    LightField::Kind, LightField::ColorR, LightField::ColorG, LightField::ColorB, LightField::Intensity,
    LightField::BlendMode, LightField::Rotation, LightField::LayerMask, LightField::InnerRadius,
    LightField::OuterRadius, LightField::Falloff, LightField::InnerAngleStart, LightField::InnerAngleEnd,
    LightField::ExpandAngle, LightField::SourceRadius};
constexpr LightField kSpriteFields[] = {
    LightField::Kind,     LightField::ColorR,    LightField::ColorG,     LightField::ColorB,
    LightField::Intensity, LightField::BlendMode, LightField::Rotation, LightField::LayerMask,
    LightField::SpriteFrame};
constexpr LightField kRegularPolygonFields[] = {
    LightField::Kind,      LightField::ColorR,    LightField::ColorG, LightField::ColorB,
    LightField::Intensity, LightField::BlendMode, LightField::Rotation, LightField::LayerMask,
    LightField::Radius,    LightField::Sides,     LightField::FalloffRange, LightField::FalloffExponent};
constexpr LightField kRectangleFields[] = {
    LightField::Kind,      LightField::ColorR,    LightField::ColorG,     LightField::ColorB,
    LightField::Intensity, LightField::BlendMode, LightField::Rotation,   LightField::LayerMask,
    LightField::RectWidth, LightField::RectHeight, LightField::FalloffRange, LightField::FalloffExponent};
constexpr LightField kCircleFields[] = {
    LightField::Kind,      LightField::ColorR,    LightField::ColorG,   LightField::ColorB,
    LightField::Intensity, LightField::BlendMode, LightField::Rotation, LightField::LayerMask,
    LightField::Radius,    LightField::FalloffRange, LightField::FalloffExponent};
// The custom polygon's radius is derived from its collider, so it is not offered.
constexpr LightField kCustomPolygonFields[] = {
    LightField::Kind,      LightField::ColorR,    LightField::ColorG,   LightField::ColorB,
    LightField::Intensity, LightField::BlendMode, LightField::Rotation, LightField::LayerMask,
    LightField::FalloffRange, LightField::FalloffExponent};

// The masks of the stored lights (1 the default, 3, 5, all but the top bit), the single low
// bits between them, and every bit.
constexpr std::uint32_t kMasks[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x7fffffffu, 0xffffffffu};

// Clamping comes before the narrowing to 8 bits, which would otherwise wrap: 265 becomes 255, not
// 9.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// The index of `value` in `choices`, or where it would sort among them (as a half place).
double place_of(std::span<const std::uint32_t> choices, std::uint32_t value) {
  // Relies on the choices being in ascending order: the first larger one marks the gap. Among the
  // stored masks, 16 lies between 7 (index 7) and 0x7fffffff (index 8), so its place is 7.5.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == value) return static_cast<double>(i);
    if (choices[i] > value) return static_cast<double>(i) - 0.5;
  }
  return static_cast<double>(choices.size()) - 0.5;
}

std::string number_text(double v) {
  char buffer[32];
  // Six significant digits hide the float's rounding error, so a stored 545.8 prints as "545.8"
  // and a whole number prints without a decimal point.
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

}  // namespace

// The enum value is the row number, so the rows of kRules must stay in the order of LightField; a
// new enumerator needs its row at the same position.
const FieldRule& field_rule(LightField field) { return kRules[static_cast<std::size_t>(field)]; }

std::span<const LightField> fields_of_kind(int kind) {
  switch (kind) {
    case 1: return kSpriteFields;
    case 2: return kRegularPolygonFields;
    case 3: return kRectangleFields;
    case 4: return kCircleFields;
    case 5: return kCustomPolygonFields;
    // Code 0 and any unknown code get the point list, so the result is never empty and the index
    // arithmetic on its size never divides by zero.
    default: return kPointFields;
  }
}

std::span<const std::uint32_t> layer_mask_choices() { return kMasks; }

void LightEditor::set_lights(const std::vector<LightSource*>& lights) {
  // Read before the list is replaced, since selected() looks the light up through the old list and
  // index.
  const LightSource* was = selected();
  lights_.assign(lights.begin(), lights.end());
  selected_ = 0;
  // When the old light is not in the new list, select changes nothing and the first light stays
  // selected.
  if (was) select(was);
  // The position is kept, not the field: index 14 on a point light becomes 8 on a sprite light,
  // whose list has nine entries.
  field_ = std::min(field_, static_cast<int>(fields().size()) - 1);
}

LightSource* LightEditor::selected() const {
  // Also covers the empty list, where the index is 0 but there is no entry to read.
  if (selected_ < 0 || selected_ >= light_count()) return nullptr;
  return lights_[static_cast<std::size_t>(selected_)].get();
}

void LightEditor::step_light(int step) {
  if (lights_.empty()) return;
  const int n = light_count();
  // Adding n after the first remainder handles negative steps, as % keeps the sign in C++: from 0
  // of 5 lights, -1 gives -1, then 4.
  selected_ = ((selected_ + step) % n + n) % n;
  field_ = std::min(field_, static_cast<int>(fields().size()) - 1);
}

bool LightEditor::select(const LightSource* light) {
  // A null argument never matches, so it cannot select an entry whose light is gone.
  for (int i = 0; i < light_count(); ++i)
    if (light && lights_[static_cast<std::size_t>(i)].get() == light) {
      selected_ = i;
      field_ = std::min(field_, static_cast<int>(fields().size()) - 1);
      return true;
    }
  return false;
}

std::span<const LightField> LightEditor::fields() const {
  const LightSource* light = selected();
  // With no light selected the point list stands in, so callers still get a valid list to index.
  return fields_of_kind(light ? static_cast<int>(light->kind()) : 0);
}

// Has no bounds check of its own; it depends on field_ having been kept within the current list.
LightField LightEditor::selected_field() const { return fields()[static_cast<std::size_t>(field_)]; }

void LightEditor::step_field(int step) {
  const int n = static_cast<int>(fields().size());
  field_ = ((field_ + step) % n + n) % n;
}

void LightEditor::select_field(int index) {
  // An index outside the list is ignored, and the selection stays where it was.
  if (index >= 0 && index < static_cast<int>(fields().size())) field_ = index;
}

bool LightEditor::change(int steps) { return change(selected_field(), steps); }

double LightEditor::value(LightField field) const {
  const LightSource* l = selected();
  if (!l) return 0;
  switch (field) {
    case LightField::Kind: return static_cast<double>(l->kind());
    case LightField::ColorR: return l->color().r;
    case LightField::ColorG: return l->color().g;
    case LightField::ColorB: return l->color().b;
    case LightField::Intensity: return l->intensity();
    case LightField::BlendMode: return l->stored_blend_mode();
    case LightField::Rotation: return l->has_node() ? l->node().rotation() : 0;
    case LightField::LayerMask: return l->light_to_layers();
    case LightField::InnerRadius: return l->inner_radius();
    case LightField::OuterRadius: return l->outer_radius();
    case LightField::Falloff: return l->falloff();
    case LightField::InnerAngleStart: return l->inner_angle_start();
    case LightField::InnerAngleEnd: return l->inner_angle_end();
    case LightField::ExpandAngle: return l->expand_angle();
    case LightField::SpriteFrame: {
      // The place is searched for by equality with the listed frames; -1 marks a frame that is not
      // among them, which change and row_text both handle.
      const auto it = std::find(frames_.begin(), frames_.end(), l->light_sprite_frame());
      return it == frames_.end() ? -1.0 : static_cast<double>(it - frames_.begin());
    }
    case LightField::Radius: return l->radius();
    case LightField::Sides: return l->sides();
    case LightField::RectWidth: return l->rect_width();
    case LightField::RectHeight: return l->rect_height();
    case LightField::FalloffRange: return l->falloff_range();
    case LightField::FalloffExponent: return l->falloff_exponent();
    case LightField::SourceRadius: return l->source_radius();
  }
  return 0;
}

bool LightEditor::change(LightField field, int steps) {
  LightSource* l = selected();
  // Zero steps must stop here: the cases below also round or clamp, and could alter a stored value
  // without any step.
  if (!l || steps == 0) return false;
  const FieldRule& rule = field_rule(field);
  const double before = value(field);
  // A stepped number: from the current value, clamped to [lo, hi]. Values are kept as the
  // component stores them (floats), so stepping back returns to where it was.
  auto stepped = [&](float lo, float hi) {
    // With step 10 and limit 2000, one step up from 1995 gives 2000, not 2005.
    return std::clamp(static_cast<float>(before) + static_cast<float>(steps) * rule.step, lo, hi);
  };
  switch (field) {
    case LightField::Kind: {
      // Leaves the kind on a whole code; the fields offered change with it.
      const int kind = std::clamp(static_cast<int>(std::lround(before)) + steps, 0, 5);
      l->set_kind(static_cast<LightKind>(kind));
      break;
    }
    case LightField::ColorR:
    case LightField::ColorG:
    case LightField::ColorB: {
      engine::Color c = l->color();
      const std::uint8_t v = channel(stepped(rule.min, rule.max));
      (field == LightField::ColorR ? c.r : field == LightField::ColorG ? c.g : c.b) = v;
      l->set_color(c);
      break;
    }
    case LightField::Intensity: l->set_intensity(stepped(rule.min, rule.max)); break;
    case LightField::BlendMode:
      // Every non-zero stored mode adds; stepping settles on 0 or 1.
      l->set_blend_mode(std::clamp((before != 0 ? 1 : 0) + steps, 0, 1));
      break;
    case LightField::Rotation:
      // Without a node value() reads 0 both before and after, so the call ends in false.
      if (l->has_node()) l->node().set_rotation(stepped(rule.min, rule.max));
      break;
    case LightField::LayerMask: {
      const auto masks = layer_mask_choices();
      const double at = place_of(masks, l->light_to_layers());
      // From a mask between two choices, one step lands on the neighbour in that direction.
      const double target = steps > 0 ? std::floor(at) + steps : std::ceil(at) + steps;
      // For mask 16, at place 7.5, a step up gives 7 + 1 = 8 (0x7fffffff) and a step down gives 8
      // - 1 = 7 (mask 7). Clamping the target while it is still a double keeps a negative one from
      // being cast to an unsigned index.
      const auto index = static_cast<std::size_t>(std::clamp(target, 0.0, static_cast<double>(masks.size() - 1)));
      l->set_light_to_layers(masks[index]);
      break;
    }
    // The upper limit is the light's present outer radius, not the table's 2000; the outer radius
    // in turn stops at the inner one, so neither steps past the other.
    case LightField::InnerRadius: l->set_inner_radius(stepped(rule.min, l->outer_radius())); break;
    case LightField::OuterRadius: l->set_outer_radius(stepped(l->inner_radius(), rule.max)); break;
    // Brings a fractional stored value onto a whole number: 2.5 plus one step is 3.5, stored as 4.
    case LightField::Falloff: l->set_falloff(std::round(stepped(rule.min, rule.max))); break;
    case LightField::InnerAngleStart:
      // The inner sector runs counter-clockwise from start to end: start stays at or below end.
      l->set_inner_angles(stepped(rule.min, std::min(rule.max, l->inner_angle_end())), l->inner_angle_end());
      break;
    case LightField::InnerAngleEnd:
      // The end may lie at most one full turn past the start: with the start at 30 it moves
      // between 30 and 390.
      l->set_inner_angles(l->inner_angle_start(),
                          stepped(std::max(rule.min, l->inner_angle_start()), l->inner_angle_start() + 360));
      break;
    case LightField::ExpandAngle: l->set_expand_angle(stepped(rule.min, rule.max)); break;
    case LightField::SpriteFrame: {
      // Without frames there is nothing to step to, and the last index below would be -1.
      if (frames_.empty()) return false;
      const int last = static_cast<int>(frames_.size()) - 1;
      const int from = static_cast<int>(before);
      // From a frame that is not listed, stepping up enters at the first frame and stepping down
      // at the last, however many steps are asked for.
      const int to = from < 0 ? (steps > 0 ? 0 : last) : std::clamp(from + steps, 0, last);
      l->set_light_sprite_frame(frames_[static_cast<std::size_t>(to)]);
      break;
    }
    case LightField::Radius: l->set_radius(stepped(rule.min, rule.max)); break;
    case LightField::Sides: l->set_sides(std::round(stepped(rule.min, rule.max))); break;
    case LightField::RectWidth: l->set_rect_size(stepped(rule.min, rule.max), l->rect_height()); break;
    case LightField::RectHeight: l->set_rect_size(l->rect_width(), stepped(rule.min, rule.max)); break;
    case LightField::FalloffRange: l->set_falloff_range(stepped(rule.min, rule.max)); break;
    case LightField::FalloffExponent: l->set_falloff_exponent(std::round(stepped(rule.min, rule.max))); break;
    case LightField::SourceRadius: l->set_source_radius(stepped(rule.min, rule.max)); break;
  }
  // Only a change of kind can swap the field list, so only then may the index need trimming.
  if (field == LightField::Kind) field_ = std::min(field_, static_cast<int>(fields().size()) - 1);
  // Compares what the light now reports, not what was asked for, so a step that ended at a limit
  // counts as no change and skips the refresh below.
  if (value(field) == before) return false;
  l->refresh_derived();
  l->apply_extent();
  return true;
}

std::string LightEditor::row_text(LightField field) const {
  static constexpr const char* kKinds[] = {"point", "sprite", "regular polygon", "rectangle", "circle",
                                           "custom polygon"};
  const FieldRule& rule = field_rule(field);
  const double v = value(field);
  std::string text = std::string(rule.name) + " ";
  switch (field) {
    case LightField::Kind: {
      const int k = static_cast<int>(v);
      return text + (k >= 0 && k <= 5 ? kKinds[k] : number_text(v));
    }
    case LightField::BlendMode: return text + (v == 0 ? "multiply" : "additive");
    case LightField::LayerMask: {
      char buffer[16];
      // A double holds every 32-bit integer exactly, so the mask survives the trip through value()
      // unchanged.
      std::snprintf(buffer, sizeof buffer, "0x%08x", static_cast<std::uint32_t>(v));
      return text + buffer;
    }
    case LightField::SpriteFrame: {
      const LightSource* l = selected();
      // A light with no frame at all reads "none", which keeps it apart from one whose frame is
      // set but not listed.
      if (!l || l->light_sprite_frame().empty()) return text + "none";
      // Shown counting from 1: index 0 of four frames reads "1 of 4", and an unlisted frame "? of
      // 4".
      return text + (v < 0 ? "?" : number_text(v + 1)) + " of " + std::to_string(frames_.size());
    }
    default: return text + number_text(v);
  }
}

}  // namespace orvanta::app
