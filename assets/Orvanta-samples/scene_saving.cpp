#include "assets/Orvanta-samples/scene_saving.h"

#include <memory>
#include <vector>

#include "assets/Orvanta-samples/budget_controls.h"
#include "assets/Orvanta-samples/light_inspector.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/scene_format.h"

namespace orvanta::app {
namespace {

// A node made at run time, out of the tree while the scene is written.
struct SteppedOut {
  engine::Node* parent = nullptr;
  std::size_t index = 0;
  bool active = false;
  std::unique_ptr<engine::Node> node;
};

}  // namespace

Result<std::string> save_demo_scene(engine::Scene& scene, const engine::ClassRegistry& classes) {
  // The panels made at run time: their classes are not registered (they are never stored), so
  // they step out while the scene is written, and back in at their places, last out first in.
  std::vector<SteppedOut> out;
  for (engine::Component* made : {static_cast<engine::Component*>(LightInspector::of(scene)),
                                  static_cast<engine::Component*>(LightBudgetControls::of(scene))}) {
    if (!made) continue;
    engine::Node& node = made->node();
    SteppedOut s{node.parent(), node.sibling_index(), node.active(), nullptr};
    s.node = s.parent->remove_child(node);
    out.push_back(std::move(s));
  }
  Result<std::string> text = engine::save_scene(scene, classes);
  for (auto it = out.rbegin(); it != out.rend(); ++it) {
    engine::Node& back = it->parent->add_child(std::move(it->node));
    back.set_sibling_index(it->index);
    back.set_active(it->active);
  }
  return text;
}

}  // namespace orvanta::app
