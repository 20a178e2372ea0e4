// DemoBehaviourA and DemoBehaviourB: motion that keeps the demonstration alive. A sways its node
// about its start rotation (±10° over 5 s), so obstacles swing their shadows round and sprite
// lights turn their pattern; B makes its node breathe about its start scale (±12% over 3 s). Each
// node starts its motion at a phase of its own (its place among its siblings), so that neighbours
// do not move in step. The motion is an offset from the node's values at start(): the stored
// scene stays the start state, and a drag (Movable) of the same node changes only its position.
//
// No stored fields. set_demo_behaviours_enabled() holds every one of them still (for images of
// the start state) or lets them move again.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace orvanta::engine {
class ClassRegistry;
class Node;
}  // namespace orvanta::engine

namespace orvanta::app {

inline constexpr const char* kDemoBehaviourAClassId = "DemoBehaviourA";
inline constexpr const char* kDemoBehaviourBClassId = "DemoBehaviourB";

// The sway angle (degrees) and the breathing factor after `seconds`, from phase `phase` (0 to 1).
float sway_degrees(float seconds, float phase);
float breathing_scale(float seconds, float phase);

class DemoBehaviourA : public engine::Component {
 public:
  void start() override;
  void update(float dt) override;
  static void register_class(engine::ClassRegistry& classes);

 private:
  float start_rotation_ = 0, elapsed_ = 0, phase_ = 0;
};

class DemoBehaviourB : public engine::Component {
 public:
  void start() override;
  void update(float dt) override;
  static void register_class(engine::ClassRegistry& classes);

 private:
  glm::vec3 start_scale_{1.0f};
  float elapsed_ = 0, phase_ = 0;
};

// Enables or disables every DemoBehaviourA and DemoBehaviourB under `root`; disabled, a node
// keeps the pose it had (at start: the stored one).
void set_demo_behaviours_enabled(engine::Node& root, bool enabled);

}  // namespace orvanta::app
