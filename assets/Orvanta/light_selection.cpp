/*
 * Turns each light into a reach and a strength at the receiver's bounds, then picks the lights
 * that fill its slots. Both choose() and explain() go through select(), which filters by layer and
 * reach and scores the candidates only when a limit is exceeded. choose() then stores the kept
 * keys in previous_, which select() reads on the next call to favour the same lights. explain()
 * only reads that memory.
 */
#include "assets/Orvanta/light_selection.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvanta::lighting {

float light_reach(const LightInput& l) {
  const std::optional<LightKind> kind = decode_kind_code(l.kind_code);
  if (!kind) return 0;
  const float range = std::max(l.falloff_range, 0.0f);
  switch (*kind) {
    case LightKind::Point:
      return std::max(l.outer_radius, 0.0f);
    case LightKind::Sprite:
      // One side near zero is enough for no reach, whatever the other side is. A 60 × 80 sprite
      // reaches 50, half its diagonal.
      if (l.rect_size.x < 0.0001f || l.rect_size.y < 0.0001f) return 0;
      return 0.5f * std::hypot(l.rect_size.x, l.rect_size.y);
    case LightKind::ParametricRegularPolygon:
    case LightKind::ParametricCircle:
      return std::max(l.radius, 0.0f) + range;
    case LightKind::ParametricRectangle:
      // The falloff is added on both sides of each dimension: 200 × 10 with a range of 20 becomes
      // 240 × 50, so the reach is about 122.6.
      return 0.5f * std::hypot(l.rect_width + 2 * range, l.rect_height + 2 * range);
    case LightKind::ParametricCustomPolygon: {
      if (l.vertex_count < 3) return 0;
      // The circle about the vertex mean bounds the light; measured from the light's origin.
      return std::hypot(l.vertex_mean.x, l.vertex_mean.y) + l.radius + range;
    }
  }
  return 0;
}

namespace {
// Distance from the light's position to the nearest point of the bounds (0 inside them).
float distance_to(const LightInput& l, const WorldBounds& b) {
  // With min ≤ max at most one outer term is positive. For bounds from -50 to 50, a light at x =
  // 351 gives 301 and one at x = 20 gives 0.
  const float dx = std::max({b.min.x - l.position.x, 0.0f, l.position.x - b.max.x});
  const float dy = std::max({b.min.y - l.position.y, 0.0f, l.position.y - b.max.y});
  return std::hypot(dx, dy);
}
}  // namespace

// The comparison is strict, so a light with reach 0 is rejected even when it lies inside the
// bounds.
bool light_reaches(const LightInput& l, const WorldBounds& b) { return distance_to(l, b) < light_reach(l); }

float light_strength_at(const LightInput& l, const WorldBounds& b) {
  const float reach = light_reach(l);
  if (reach <= 0) return 0;
  const float distance = distance_to(l, b);
  if (distance >= reach) return 0;
  const float brightest = std::max({l.color.r, l.color.g, l.color.b}) / 255.0f;
  return std::max(l.intensity, 0.0f) * brightest * (1.0f - distance / reach);
}

const char* verdict_text(LightVerdict verdict) {
  switch (verdict) {
    case LightVerdict::Kept: return "reaches it";
    case LightVerdict::LayerRule: return "layer rule: no shared layer bit";
    case LightVerdict::OutOfReach: return "out of reach";
    case LightVerdict::OverLightLimit: return "over the limit of lights per receiver";
    case LightVerdict::OverCustomPolygonLimit: return "over the limit of custom polygons per receiver";
    case LightVerdict::TooFaint: return "gives nothing here (black or zero intensity)";
    case LightVerdict::NoShadowBit: return "no shadow bit: a point light after the 32nd";
    case LightVerdict::OtherSpriteTexture: return "its sprite frame lies in another texture";
  }
  return "";
}

int LightChooser::select(std::span<const LightInput> lights, const ReceiverView& receiver,
                         const SelectionLimits& limits, std::vector<std::uint32_t>& chosen,
                         std::vector<LightVerdict>* verdicts, std::vector<std::uint32_t>& candidates,
                         std::vector<float>& scores) const {
  chosen.clear();
  candidates.clear();
  // Every verdict starts as Kept, so the steps below record only the reasons for leaving a light
  // out.
  if (verdicts) verdicts->assign(lights.size(), LightVerdict::Kept);
  auto judge = [&](std::uint32_t i, LightVerdict v) {
    if (verdicts) (*verdicts)[i] = v;
  };
  int customs = 0;
  for (std::uint32_t i = 0; i < lights.size(); ++i) {
    if (!layers_match(lights[i].layers, receiver.receive_layer)) {
      judge(i, LightVerdict::LayerRule);
      continue;
    }
    // A light that cannot reach the receiver would still cost every pixel a turn of the shader's
    // loop (software rasterisers run its body for every slot, lit or not).
    if (!light_reaches(lights[i], receiver.bounds)) {
      judge(i, LightVerdict::OutOfReach);
      continue;
    }
    candidates.push_back(i);
    if (decode_kind_code(lights[i].kind_code) == LightKind::ParametricCustomPolygon) ++customs;
  }

  // A negative limit counts as 0, and a limit above the fixed capacity is cut down to it.
  const int max_lights = std::clamp(limits.max_lights, 0, kMaxLights);
  const int max_custom = std::clamp(limits.max_custom_polygons, 0, kMaxCustomPolygons);
  // Nothing is scored on this path, so a black light is kept and counted too. The returned count
  // equals the number kept, which makes choose() see no overflow.
  if (static_cast<int>(candidates.size()) <= max_lights && customs <= max_custom) {
    chosen = candidates;
    return static_cast<int>(candidates.size());
  }
  // Scores are indexed by light, not by candidate. Entries of rejected lights may be left from an
  // earlier call, so only candidates may be read.
  scores.resize(lights.size());
  int reaching = 0;
  for (std::uint32_t i : candidates) {
    float s = light_strength_at(lights[i], receiver.bounds);
    if (s > 0) ++reaching;
    // The search needs previous_ sorted. The bonus lets a kept light at 0.475 count as about 0.594
    // and hold its slot against a rival at 0.525.
    if (s > 0 && std::binary_search(previous_.begin(), previous_.end(), lights[i].key)) s *= kKeepBonus;
    scores[i] = s;
  }
  // Strongest first; ties by key, then by index, so that the order never depends on the sort.
  std::vector<std::uint32_t> order = candidates;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (scores[a] != scores[b]) return scores[a] > scores[b];
    if (lights[a].key != lights[b].key) return lights[a].key < lights[b].key;
    return a < b;
  });
  int kept_custom = 0;
  for (std::uint32_t i : order) {
    if (scores[i] <= 0) {
      judge(i, LightVerdict::TooFaint);  // the rest reach nothing of this receiver
      continue;
    }
    // This test comes before the polygon test, so once the slots are full a custom polygon is also
    // reported as over the light limit.
    if (static_cast<int>(chosen.size()) == max_lights) {
      judge(i, LightVerdict::OverLightLimit);
      continue;
    }
    if (decode_kind_code(lights[i].kind_code) == LightKind::ParametricCustomPolygon) {
      // A polygon refused here takes no slot, so weaker lights of other kinds can still be chosen
      // after it.
      if (kept_custom == max_custom) {
        judge(i, LightVerdict::OverCustomPolygonLimit);
        continue;
      }
      ++kept_custom;
    }
    chosen.push_back(i);
  }
  // Back from strength order to index order, which the header promises to callers.
  std::sort(chosen.begin(), chosen.end());
  return reaching;
}

void LightChooser::choose(std::span<const LightInput> lights, const ReceiverView& receiver,
                          const SelectionLimits& limits, std::vector<std::uint32_t>& chosen) {
  const int reaching = select(lights, receiver, limits, chosen, nullptr, candidates_, scores_);
  const int kept = static_cast<int>(chosen.size());
  // Every candidate that adds something and was not kept met a limit.
  over_limit_ = kept < reaching;
  if (over_limit_ && !reported_) {
    reported_ = true;
    if (on_drop_) {
      DropReport report{reaching, kept,
                        "lights dropped: " + std::to_string(reaching) + " reach the receiver, " +
                            std::to_string(kept) + " kept"};
      on_drop_(report);
    }
  }

  // Keys are remembered instead of indices, because an index means something only within the span
  // passed to this call.
  previous_.clear();
  for (std::uint32_t i : chosen) previous_.push_back(lights[i].key);
  std::sort(previous_.begin(), previous_.end());
}

void LightChooser::explain(std::span<const LightInput> lights, const ReceiverView& receiver,
                           const SelectionLimits& limits, std::vector<std::uint32_t>& chosen,
                           std::vector<LightVerdict>& verdicts) const {
  // Local buffers stand in for candidates_ and scores_, which a const method cannot write to.
  std::vector<std::uint32_t> candidates;
  std::vector<float> scores;
  select(lights, receiver, limits, chosen, &verdicts, candidates, scores);
}

}  // namespace orvanta::lighting
