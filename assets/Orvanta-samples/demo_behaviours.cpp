/*
 * Two sine motions laid over a node's own rotation and scale. start() takes the motion's value at
 * time zero out of the node's pose, and update() puts the value for the time elapsed back on, so
 * the motion sets out from the stored pose without a jump. That pose is therefore a point on the
 * swing, not always its middle.
 */
#include "assets/Orvanta-samples/demo_behaviours.h"

#include <cmath>

#include "engine/core/class_registry.h"
#include "engine/core/node.h"

namespace orvanta::app {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kSwayDegrees = 10, kSwaySeconds = 5;
constexpr float kBreathing = 0.12f, kBreathingSeconds = 3;

// A phase from the node's place among its siblings: the golden ratio spreads them evenly.
float phase_of(const engine::Node& node) {
  // Sibling 1 gets 0.618, sibling 2 gets 1.236 less its whole part, 0.236, and sibling 0 gets 0.
  const float k = static_cast<float>(node.sibling_index()) * 0.618034f;
  return k - std::floor(k);
}

}  // namespace

float sway_degrees(float seconds, float phase) {
  return kSwayDegrees * std::sin(kTwoPi * (seconds / kSwaySeconds + phase));
}

float breathing_scale(float seconds, float phase) {
  return 1 + kBreathing * std::sin(kTwoPi * (seconds / kBreathingSeconds + phase));
}

void DemoBehaviourA::start() {
  // The phase is worked out afresh because phase_ is not set until the next line. With phase 0.25
  // the sway at time zero is 10°, so a node stored at 30° swings between 10° and 30°.
  start_rotation_ = node().rotation() - sway_degrees(0, phase_of(node()));
  phase_ = phase_of(node());
}

void DemoBehaviourA::update(float dt) {
  elapsed_ += dt;
  node().set_rotation(start_rotation_ + sway_degrees(elapsed_, phase_));
}

void DemoBehaviourA::register_class(engine::ClassRegistry& classes) {
  classes.define<DemoBehaviourA>(kDemoBehaviourAClassId);
}

void DemoBehaviourB::start() {
  phase_ = phase_of(node());
  // Needs phase_ from the line above. The divisor lies between 0.88 and 1.12, so it is never zero.
  start_scale_ = node().scale() / breathing_scale(0, phase_);
}

void DemoBehaviourB::update(float dt) {
  elapsed_ += dt;
  const float f = breathing_scale(elapsed_, phase_);
  node().set_scale({start_scale_.x * f, start_scale_.y * f, start_scale_.z});
}

void DemoBehaviourB::register_class(engine::ClassRegistry& classes) {
  classes.define<DemoBehaviourB>(kDemoBehaviourBClassId);
}

void set_demo_behaviours_enabled(engine::Node& root, bool enabled) {
  for (engine::Component* c : root.components())
    if (dynamic_cast<DemoBehaviourA*>(c) || dynamic_cast<DemoBehaviourB*>(c)) c->set_enabled(enabled);
  for (engine::Node* child : root.children()) set_demo_behaviours_enabled(*child, enabled);
}

}  // namespace orvanta::app
