/*
 * Takes a scene's tree through activation, shutdown and the freeing of queued objects. launch()
 * activates from the root; end() deactivates, destroys the subtree and clears director_ last, so
 * it is still set during both steps. The queues hold weak references, and purge_destroyed() skips
 * entries whose object is already gone.
 */
#include "engine/core/scene.h"

#include "engine/core/internal/lifecycle.h"

namespace orvanta::engine {

using detail::Lifecycle;

Scene::Scene(std::string name) : root_(std::make_unique<Node>(std::move(name))) {
  root_->owner_scene_ = this;
}

Scene::~Scene() {
  if (running_) end();
  purge_destroyed();
}

void Scene::launch(Director* director) {
  director_ = director;
  running_ = true;
  if (root_->active()) Lifecycle::activate(*root_);
}

void Scene::end() {
  if (!running_) return;
  Lifecycle::deactivate(*root_);
  running_ = false;
  Lifecycle::destroy_subtree(*root_);
  director_ = nullptr;
}

void Scene::purge_destroyed() {
  // Destroying may queue more (an on_destroy that destroys another node): drain until empty.
  while (!doomed_nodes_.empty() || !doomed_components_.empty()) {
    std::vector<WeakRef<Node>> nodes;
    // Swapping empties the member first, so whatever is queued while this batch is freed waits for
    // the next round instead of changing the vector being iterated.
    nodes.swap(doomed_nodes_);
    for (const WeakRef<Node>& ref : nodes) {
      Node* node = ref.get();
      if (node && node->parent()) node->parent()->release_child(*node).reset();
    }
    std::vector<WeakRef<Component>> components;
    components.swap(doomed_components_);
    for (const WeakRef<Component>& ref : components) {
      Component* component = ref.get();
      if (!component) continue;
      Lifecycle::destroy_component(*component);
      component->node().release_component(*component).reset();
    }
  }
}

}  // namespace orvanta::engine
