/*
 * Maps a pointer position to a world point, finds the nodes beneath it and delivers the event to a
 * component. A press walks the cameras from the last to the first, hit-tests the scene for each
 * and offers the event until a handler takes it. The taker is kept in captures_ under the
 * pointer's number, with a copy of its camera, and later moves and the release go straight to it
 * without another hit test.
 */
#include "engine/ui/pointer_input.h"

#include "engine/core/node.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

namespace {

// The camera's part of the viewport, in window pixels from the lower left.
Viewport camera_area(const ScreenFit& fit, const OrthoCamera& camera) {
  const Viewport& v = fit.viewport;
  return {v.x + camera.rect.x * v.width, v.y + camera.rect.y * v.height, camera.rect.z * v.width,
          camera.rect.w * v.height};
}

// The viewport counts y from the bottom of the window, so in a window 900 high a pointer at y 0
// becomes 900.
glm::vec2 to_lower_left(const ScreenFit& fit, glm::vec2 pointer) { return {pointer.x, fit.window_size.y - pointer.y}; }

void collect_hits(Node& node, glm::vec2 world, std::uint32_t visibility, std::vector<Node*>& out) {
  if (!node.active_in_hierarchy()) return;
  // A layer mismatch hides only this node; its children have layers of their own and are still
  // visited.
  if (node.layer() & visibility) {
    const UITransform* transform = node.get_component<UITransform>();
    if (transform && transform->contains_world_point(world)) out.push_back(&node);
  }
  // Parents go in before children and earlier siblings before later ones, which is drawing order;
  // hit_test reverses it.
  for (Node* child : node.children()) collect_hits(*child, world, visibility, out);
}

}  // namespace

glm::vec2 screen_to_world(const ScreenFit& fit, const OrthoCamera& camera, glm::vec2 pointer) {
  const Viewport area = camera_area(fit, camera);
  // Keeps the divisions below from dividing by zero.
  if (area.width <= 0 || area.height <= 0) return camera.position;
  const glm::vec2 p = to_lower_left(fit, pointer);
  const float ndc_x = 2.0f * (p.x - area.x) / area.width - 1.0f;
  const float ndc_y = 2.0f * (p.y - area.y) / area.height - 1.0f;
  // ortho_height is half the view's height, so an area of 1600 × 900 with 450 gives a half width
  // of 800.
  const float half_width = camera.ortho_height * area.width / area.height;
  return {camera.position.x + ndc_x * half_width, camera.position.y + ndc_y * camera.ortho_height};
}

bool camera_covers(const ScreenFit& fit, const OrthoCamera& camera, glm::vec2 pointer) {
  const Viewport area = camera_area(fit, camera);
  const glm::vec2 p = to_lower_left(fit, pointer);
  return p.x >= area.x && p.x <= area.x + area.width && p.y >= area.y && p.y <= area.y + area.height;
}

std::vector<Node*> hit_test(Node& root, glm::vec2 world, std::uint32_t visibility) {
  std::vector<Node*> hits;
  collect_hits(root, world, visibility, hits);
  return std::vector<Node*>(hits.rbegin(), hits.rend());
}

bool PointerDispatcher::dispatch(const PointerScene& scene, PointerPhase phase, int pointer, glm::vec2 screen) {
  if (phase == PointerPhase::Down) {
    captures_.erase(pointer);  // a press without a release before it: start over
    return press(scene, pointer, screen);
  }
  auto it = captures_.find(pointer);
  if (it == captures_.end()) return false;
  Capture& capture = it->second;
  Component* component = capture.component.get();
  // The weak reference is null once the component is freed. Disabling also ends the hold, so
  // enabling it again does not resume the drag.
  if (!component || !component->enabled_in_hierarchy()) {
    captures_.erase(it);
    return false;
  }
  PointerEvent event;
  event.phase = phase;
  event.pointer = pointer;
  event.screen = screen;
  event.world = screen_to_world(scene.fit, capture.camera, screen);
  event.world_delta = event.world - capture.last_world;
  const UITransform* transform = component->node().get_component<UITransform>();
  event.inside = transform && transform->contains_world_point(event.world);
  capture.last_world = event.world;
  // Copied out because the erase below destroys the capture.
  PointerHandler* handler = capture.handler;
  if (phase == PointerPhase::Up) captures_.erase(it);  // before the call: the handler may press again
  if (phase == PointerPhase::Move)
    handler->on_pointer_move(event);
  else
    handler->on_pointer_up(event);
  return true;
}

bool PointerDispatcher::press(const PointerScene& scene, int pointer, glm::vec2 screen) {
  if (!scene.root) return false;
  for (auto camera = scene.cameras.rbegin(); camera != scene.cameras.rend(); ++camera) {
    if (!camera_covers(scene.fit, *camera, screen)) continue;
    const glm::vec2 world = screen_to_world(scene.fit, *camera, screen);
    const std::vector<Node*> hits = hit_test(*scene.root, world, camera->visibility);
    const std::vector<WeakRef<Node>> nodes(hits.begin(), hits.end());  // handlers may free nodes
    for (const WeakRef<Node>& node_ref : nodes) {
      Node* node = node_ref.get();
      if (!node) continue;
      // A copy, since a handler may add or remove components while the loop runs.
      const std::vector<WeakRef<Component>> components(node->components().begin(), node->components().end());
      for (const WeakRef<Component>& ref : components) {
        Component* component = ref.get();
        // A cross-cast: PointerHandler is not a base of Component. A freed component gives null
        // here and is skipped.
        auto* handler = dynamic_cast<PointerHandler*>(component);
        if (!handler || !component->enabled_in_hierarchy()) continue;
        PointerEvent event;
        event.phase = PointerPhase::Down;
        event.pointer = pointer;
        event.screen = screen;
        event.world = world;
        if (handler->on_pointer_down(event)) {
          captures_[pointer] = Capture{ref, handler, *camera, world};
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace orvanta::engine
