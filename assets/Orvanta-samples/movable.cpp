/*
 * A press records the node's offset from the pointer and each move adds it back, so
 * on_pointer_move relies on an earlier on_pointer_down; z is re-read from the node and kept.
 */
#include "assets/Orvanta-samples/movable.h"

#include "engine/core/class_registry.h"
#include "engine/core/node.h"

namespace orvanta::app {

bool Movable::on_pointer_down(const engine::PointerEvent& event) {
  grab_offset_ = glm::vec2(node().world_position()) - event.world;
  if (on_grab_) on_grab_(node());
  return true;
}

void Movable::on_pointer_move(const engine::PointerEvent& event) {
  const glm::vec2 to = drag_position(event.world, grab_offset_);
  node().set_world_position({to.x, to.y, node().world_position().z});
}

void Movable::register_class(engine::ClassRegistry& classes) { classes.define<Movable>(kMovableClassId); }

}  // namespace orvanta::app
