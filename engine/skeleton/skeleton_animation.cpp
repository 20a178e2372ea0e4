// Skeleton: applying an animation's timelines at one time to the pose being built.
#include <algorithm>

#include "engine/skeleton/skeleton.h"

namespace orvanta::skeleton {
namespace {

// Where `time` falls among a timeline's keys: the last key at or before it, and how far towards
// the next key (eased by the key's curve). key < 0 when time is before the first key.
struct KeySpot {
  int key = -1;
  int next = -1;  // -1 at or past the last key
  float eased = 0.0f;
};

KeySpot locate(const Timeline& t, float time) {
  KeySpot spot;
  const auto after = std::upper_bound(t.times.begin(), t.times.end(), time);
  spot.key = static_cast<int>(after - t.times.begin()) - 1;
  if (spot.key < 0 || after == t.times.end()) return spot;
  spot.next = spot.key + 1;
  const float t0 = t.times[spot.key], t1 = t.times[spot.next];
  spot.eased = t.curves[spot.key].ease((time - t0) / (t1 - t0));
  return spot;
}

// Value `i` of the timeline at `spot` (key values interpolated).
float value(const Timeline& t, const KeySpot& spot, int i) {
  const float v0 = t.values[static_cast<std::size_t>(spot.key) * t.stride + i];
  if (spot.next < 0) return v0;
  const float v1 = t.values[static_cast<std::size_t>(spot.next) * t.stride + i];
  return v0 + (v1 - v0) * spot.eased;
}

// An angle, interpolated the short way round.
float angle(const Timeline& t, const KeySpot& spot) {
  const float v0 = t.values[spot.key];
  if (spot.next < 0) return v0;
  return v0 + wrap_degrees(t.values[spot.next] - v0) * spot.eased;
}

}  // namespace

void Skeleton::apply_animation(const AnimationData& animation, float time) {
  const SkeletonData& d = *data_;
  // Attachments first: a deform key moves only the attachment the slot shows at this time.
  for (const Timeline& t : animation.timelines) {
    if (t.kind == TimelineKind::Deform) continue;
    const KeySpot spot = locate(t, time);
    if (spot.key < 0) continue;  // before the first key the setup value stands
    switch (t.kind) {
      case TimelineKind::Rotate: local_[t.target].rotation = d.bones[t.target].setup.rotation + angle(t, spot); break;
      case TimelineKind::Translate:
        local_[t.target].x = d.bones[t.target].setup.x + value(t, spot, 0);
        local_[t.target].y = d.bones[t.target].setup.y + value(t, spot, 1);
        break;
      case TimelineKind::Scale:
        local_[t.target].scale_x = d.bones[t.target].setup.scale_x * value(t, spot, 0);
        local_[t.target].scale_y = d.bones[t.target].setup.scale_y * value(t, spot, 1);
        break;
      case TimelineKind::Shear:
        local_[t.target].shear_x = d.bones[t.target].setup.shear_x + value(t, spot, 0);
        local_[t.target].shear_y = d.bones[t.target].setup.shear_y + value(t, spot, 1);
        break;
      case TimelineKind::Attachment: slot_attachment_[t.target] = resolve_attachment(t.target, t.ints[spot.key]); break;
      case TimelineKind::Color:
        slot_color_[t.target] = {value(t, spot, 0), value(t, spot, 1), value(t, spot, 2), value(t, spot, 3)};
        break;
      case TimelineKind::TwoColor:
        slot_color_[t.target] = {value(t, spot, 0), value(t, spot, 1), value(t, spot, 2), value(t, spot, 3)};
        slot_dark_[t.target] = {value(t, spot, 4), value(t, spot, 5), value(t, spot, 6), 0.0f};
        break;
      case TimelineKind::Ik: {
        // Mix and softness ease; the switches hold from their key.
        const float* key = &t.values[static_cast<std::size_t>(spot.key) * t.stride];
        ik_[t.target] = {value(t, spot, 0), value(t, spot, 1), key[2] < 0.0f ? -1 : 1, key[3] != 0.0f, key[4] != 0.0f};
        break;
      }
      case TimelineKind::Transform:
        transform_[t.target] = {value(t, spot, 0), value(t, spot, 1), value(t, spot, 2), value(t, spot, 3)};
        break;
      case TimelineKind::DrawOrder: apply_draw_order(t, static_cast<std::size_t>(spot.key)); break;
      case TimelineKind::Deform: break;
    }
  }
  for (const Timeline& t : animation.timelines) {
    if (t.kind == TimelineKind::Deform) apply_deform(t, time);
  }
}

void Skeleton::apply_deform(const Timeline& t, float time) {
  const SkeletonData& d = *data_;
  const int slot = t.target;
  const int shown = slot_attachment_[slot];
  if (shown < 0 || d.attachments[shown].deform_source != t.attachment) return;
  const KeySpot spot = locate(t, time);
  if (spot.key < 0) return;
  const Attachment& geometry = d.attachments[d.attachments[shown].geometry];
  const std::size_t floats = geometry.deformable_floats();
  float* out = &deform_[deform_begin_[slot]];
  // The setup positions: unweighted x, y per vertex, or the bind position of each weight entry.
  if (geometry.weighted()) {
    for (std::size_t i = 0, w = 0; i < floats; i += 2, w += 3) {
      out[i] = geometry.weights[w];
      out[i + 1] = geometry.weights[w + 1];
    }
  } else {
    std::copy(geometry.vertices.begin(), geometry.vertices.end(), out);
  }
  // Each key moves the floats [offset, offset + count) by its values; the rest by zero.
  auto add = [&](std::size_t key, float weight) {
    const std::size_t offset = static_cast<std::size_t>(t.ints[key]);
    const std::uint32_t begin = t.spans[key], end = t.spans[key + 1];
    for (std::uint32_t v = begin; v < end; ++v) out[offset + (v - begin)] += t.values[v] * weight;
  };
  if (spot.next < 0) {
    add(static_cast<std::size_t>(spot.key), 1.0f);
  } else {
    add(static_cast<std::size_t>(spot.key), 1.0f - spot.eased);
    add(static_cast<std::size_t>(spot.next), spot.eased);
  }
  deform_attachment_[slot] = shown;
}

void Skeleton::apply_draw_order(const Timeline& t, std::size_t key) {
  const std::size_t slots = draw_order_.size();
  const std::uint32_t begin = t.spans[key], end = t.spans[key + 1];
  for (std::size_t s = 0; s < slots; ++s) draw_order_[s] = static_cast<int>(s);
  if (begin == end) return;  // a key without offsets restores the setup order
  // Moved slots take setup place + offset; the others fill the places left, front to back, in
  // their setup order. The reader made sure no two slots take one place.
  std::fill(placed_.begin(), placed_.end(), 0);
  for (std::uint32_t i = begin; i < end; i += 2) placed_[t.ints[i]] = 1;
  std::size_t unmoved = 0;
  for (std::size_t s = 0; s < slots; ++s) {
    if (!placed_[s]) unmoved_[unmoved++] = static_cast<int>(s);
  }
  std::fill(draw_order_.begin(), draw_order_.end(), -1);
  for (std::uint32_t i = begin; i < end; i += 2) draw_order_[t.ints[i] + t.ints[i + 1]] = t.ints[i];
  std::size_t next = 0;
  for (std::size_t place = 0; place < slots; ++place) {
    if (draw_order_[place] < 0) draw_order_[place] = unmoved_[next++];
  }
}

}  // namespace orvanta::skeleton
