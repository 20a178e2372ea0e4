#include "assets/Orvanta-samples/scene_saving.h"

#include <memory>

#include "assets/Orvanta-samples/light_inspector.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/scene_format.h"

namespace orvanta::app {

Result<std::string> save_demo_scene(engine::Scene& scene, const engine::ClassRegistry& classes) {
  LightInspector* inspector = LightInspector::of(scene);
  if (!inspector) return engine::save_scene(scene, classes);
  // The panel's classes are not registered (it is never stored): it steps out while the scene is
  // written, and back in at its place.
  engine::Node& panel = inspector->node();
  engine::Node& parent = *panel.parent();
  const bool was_active = panel.active();
  const std::size_t index = panel.sibling_index();
  std::unique_ptr<engine::Node> taken = parent.remove_child(panel);
  Result<std::string> text = engine::save_scene(scene, classes);
  engine::Node& back = parent.add_child(std::move(taken));
  back.set_sibling_index(index);
  back.set_active(was_active);
  return text;
}

}  // namespace orvanta::app
