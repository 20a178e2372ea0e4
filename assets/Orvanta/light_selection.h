// Light selection: which lights a receiver gets. The layer rule first: a light reaches a
// receiver only when its _lightToLayers shares a bit with the receiver's _receiveLayer (a zero
// on either side takes part in no pair); then a light too far from the receiver's world bounds to
// add anything there is left out. When more lights pass than the receiver's blocks hold
// (20 slots, 16 custom polygons, 8 in the 1.00 form), the ones that contribute most at the
// receiver are kept: their estimated strength at the receiver's world bounds. A LightChooser per
// receiver remembers the last frame's choice and favours it, so that lights of nearly equal
// strength do not swap in and out from frame to frame; it reports once, through a callback,
// that lights were dropped. explain() gives the same choice with the reason each light was kept
// or left out, through the same code, without changing what the chooser remembers. Pure: no GL,
// no scene access; inputs are the LightInput snapshots.
//
// Per receiver and frame the lighting system does:
//   chooser.choose(lights, {receiver.receive_layer, receiver.world_bounds}, limits, chosen);
//   pack_lights(lights, chosen, uniforms, parametric, params, limits.max_custom_polygons);
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "assets/Orvanta/light_packing.h"

namespace orvanta::lighting {

// The layer rule: (light mask AND receive layer) ≠ 0.
constexpr bool layers_match(std::uint32_t light_to_layers, std::uint32_t receive_layer) {
  return (light_to_layers & receive_layer) != 0;
}

// An axis-aligned world rectangle (the receiver's bounds).
struct WorldBounds {
  glm::vec2 min{0, 0};
  glm::vec2 max{0, 0};
};

struct ReceiverView {
  std::uint32_t receive_layer = 1;
  WorldBounds bounds;
};

struct SelectionLimits {
  int max_lights = kMaxLights;
  int max_custom_polygons = kMaxCustomPolygons;  // kMaxCustomPolygonsGles2 for the 1.00 form
};

// How far from its position a light can reach anything (world px); 0 for a light that gives
// nothing (undecodable kind, a polygon of fewer than 3 vertices, a zero-sized rectangle).
float light_reach(const LightInput& light);
// Whether the light can add anything inside `bounds`: its position lies nearer to them than its
// reach.
bool light_reaches(const LightInput& light, const WorldBounds& bounds);
// Estimated strength of a light at the nearest point of `bounds`: intensity × brightest colour
// channel × (1 − distance / reach), 0 when the bounds lie beyond its reach.
float light_strength_at(const LightInput& light, const WorldBounds& bounds);

// Told once per chooser, the first frame it has to drop lights that reach its receiver.
struct DropReport {
  int passing = 0;  // lights that passed the layer rule and reach the receiver
  int kept = 0;
  std::string message;  // "lights dropped: 23 reach the receiver, 20 kept"
};
using DropHandler = std::function<void(const DropReport&)>;

// Why a light was kept for a receiver or left out. The lighting system adds the last two, which
// it decides around the selection (light ids, the one sprite-light texture a receiver binds).
enum class LightVerdict : std::uint8_t {
  Kept,
  LayerRule,               // its _lightToLayers shares no bit with the receive layer
  OutOfReach,              // too far from the receiver's bounds (or a light that gives nothing)
  OverLightLimit,          // weaker at the receiver than the lights that filled the slots
  OverCustomPolygonLimit,  // a custom polygon beyond the receiver's custom-polygon storage
  TooFaint,                // reaches, but its strength there is 0 while the slots are contested
  NoShadowBit,             // a point light after the 32nd while shadows are on
  OtherSpriteTexture,      // a sprite light whose frame lies in another texture than the first's
};
// A stable phrase for the inspector: "out of reach".
const char* verdict_text(LightVerdict verdict);

class LightChooser {
 public:
  explicit LightChooser(DropHandler on_drop = {}) : on_drop_(std::move(on_drop)) {}

  // Fills `chosen` with indices into `lights`, ascending (so slots keep the gathering order).
  // Only lights that pass the layer rule and reach the receiver's bounds take part. Within the
  // limits all of them are kept; beyond them the strongest at the receiver, with a bonus for
  // the lights kept in the previous frame.
  void choose(std::span<const LightInput> lights, const ReceiverView& receiver, const SelectionLimits& limits,
              std::vector<std::uint32_t>& chosen);

  // The choice choose() would make now (same code, same memory of the last frame), with a
  // verdict per light (indices as `lights`); the chooser itself is left as it was.
  void explain(std::span<const LightInput> lights, const ReceiverView& receiver, const SelectionLimits& limits,
               std::vector<std::uint32_t>& chosen, std::vector<LightVerdict>& verdicts) const;

  bool reported() const { return reported_; }
  // Whether the last choose() left out lights that reach the receiver because its slots were
  // full (the verdicts OverLightLimit and OverCustomPolygonLimit).
  bool over_limit() const { return over_limit_; }

  // A light kept in the previous frame counts this much stronger, so a rival must be clearly
  // stronger to take its slot.
  static constexpr float kKeepBonus = 1.25f;

 private:
  // The shared choice; returns how many of the candidates add something at the receiver (all of
  // them when none had to be dropped).
  int select(std::span<const LightInput> lights, const ReceiverView& receiver, const SelectionLimits& limits,
             std::vector<std::uint32_t>& chosen, std::vector<LightVerdict>* verdicts,
             std::vector<std::uint32_t>& candidates, std::vector<float>& scores) const;

  DropHandler on_drop_;
  bool reported_ = false;
  bool over_limit_ = false;
  std::vector<std::uint64_t> previous_;  // keys kept last frame, sorted
  std::vector<std::uint32_t> candidates_;
  std::vector<float> scores_;
};

}  // namespace orvanta::lighting
