// Movable: lets the user drag its node with the mouse or a finger (the engine's pointer input).
// A press over the node (its UITransform's box; the top-most node under the pointer wins, and a
// panel over it takes the press instead) grabs it; while the pointer moves the node keeps the
// same offset from the pointer's world point, in the world of the camera that saw the press, so
// it follows the pointer wherever that camera stands. Only x and y change; depth, rotation and
// scale stay. Nothing is stored: the scene's values are where the node starts. Whoever wants to
// know which node was grabbed (the light inspector) sets set_on_grab().
//
// No stored fields. Needs a UITransform with a size on its node to be hit.
#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/pointer_input.h"

namespace orvanta::engine {
class ClassRegistry;
class Node;
}

namespace orvanta::app {

inline constexpr const char* kMovableClassId = "Movable";

// Where a dragged node goes: the pointer's world point plus the offset it was grabbed at.
inline glm::vec2 drag_position(glm::vec2 pointer_world, glm::vec2 grab_offset) { return pointer_world + grab_offset; }

class Movable : public engine::Component, public engine::PointerHandler {
 public:
  // Told of every press that grabs this node.
  void set_on_grab(std::function<void(engine::Node&)> on_grab) { on_grab_ = std::move(on_grab); }
  bool on_pointer_down(const engine::PointerEvent& event) override;
  void on_pointer_move(const engine::PointerEvent& event) override;

  static void register_class(engine::ClassRegistry& classes);

 private:
  glm::vec2 grab_offset_{0.0f};
  std::function<void(engine::Node&)> on_grab_;
};

}  // namespace orvanta::app
