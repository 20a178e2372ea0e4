#include "engine/ui/canvas.h"

#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

void Canvas::fit(const ScreenFit& fit, std::uint64_t view_generation) {
  pending_ = false;
  fitted_generation_ = view_generation;
  if (!align_with_screen_) return;
  // Only the size follows the window. The node stays where the scene put it, so the world
  // under the canvas keeps its place and cameras placed over it keep showing what they showed;
  // the interface camera, a child of the canvas, sees exactly the canvas's rect.
  const glm::vec2 visible = fit.visible_size;
  if (UITransform* transform = node().get_component<UITransform>()) transform->set_content_size({visible.x, visible.y});
}

void Canvas::register_class(ClassRegistry& classes) {
  classes.define<Canvas>("cc.Canvas")
      .field("_cameraComponent", &Canvas::camera_, ComponentClass{"cc.Camera"})
      .field("_alignCanvasWithScreen", &Canvas::align_with_screen_);
}

}  // namespace orvanta::engine
