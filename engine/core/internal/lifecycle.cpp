/*
 * Runs the component hooks in a fixed order and keeps the flags that stop a hook from running
 * twice. Every switch on or off ends in enable or disable, which test and set the flag before
 * calling the hook. In a frame, start_pending must come before update and late_update, since both
 * skip components that have not started. Walks that call hooks go over weak references gathered
 * beforehand, so a hook may free or move nodes under them.
 */
#include "engine/core/internal/lifecycle.h"

#include "engine/core/component.h"
#include "engine/core/node.h"

namespace orvanta::engine::detail {

void Lifecycle::activate(Node& node) {
  // Gather first: hooks may add, move or deactivate nodes while they run, so each call
  // re-checks that its node is still active.
  std::vector<Node*> nodes;
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Skipping a node also skips its subtree, since children are pushed only further down. A node
    // already marked is left alone, so its components are not gathered again.
    if (!n->active_ || n->active_in_hierarchy_ || n->destroying_) continue;
    n->active_in_hierarchy_ = true;
    nodes.push_back(n);
    // Pushed in reverse so that the first child is popped first: with children b and d, b and
    // everything below it come before d.
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
  }
  std::vector<WeakRef<Component>> pending;
  for (Node* n : nodes)
    for (Component* c : n->components_) pending.emplace_back(c);
  // A separate pass from the enabling one, so every on_load here is over before the first
  // on_enable. Components loaded in an earlier activation are skipped here but still enabled
  // below.
  for (const WeakRef<Component>& ref : pending) {
    Component* c = ref.get();
    if (!c || c->loaded_ || c->destroying_ || !c->node_->active_in_hierarchy_) continue;
    // Set before the hook, so that a hook which activates nodes again cannot load this component
    // twice.
    c->loaded_ = true;
    c->on_load();
  }
  for (const WeakRef<Component>& ref : pending) {
    Component* c = ref.get();
    if (c && c->node_->active_in_hierarchy_) enable(*c);
  }
}

// Hooks may rearrange the tree while these walks run; weak references skip what was freed.
void Lifecycle::deactivate(Node& node) {
  if (!node.active_in_hierarchy_) return;
  // Cleared before the hooks run, so a nested call for the same node returns at once.
  node.active_in_hierarchy_ = false;
  const std::vector<WeakRef<Component>> components(node.components_.begin(), node.components_.end());
  for (const WeakRef<Component>& c : components)
    if (c) disable(*c.get());
  const std::vector<WeakRef<Node>> children(node.children_.begin(), node.children_.end());
  for (const WeakRef<Node>& child : children)
    if (child) deactivate(*child.get());
}

void Lifecycle::destroy_subtree(Node& node) {
  // Runs on_destroy only; on_disable is never called from this walk.
  const std::vector<WeakRef<Component>> components(node.components_.begin(), node.components_.end());
  for (const WeakRef<Component>& c : components)
    if (c) destroy_component(*c.get());
  const std::vector<WeakRef<Node>> children(node.children_.begin(), node.children_.end());
  for (const WeakRef<Node>& child : children)
    if (child) destroy_subtree(*child.get());
}

void Lifecycle::attach(Component& component) {
  Node& node = *component.node_;
  if (!node.active_in_hierarchy_) return;
  if (!component.loaded_) {
    component.loaded_ = true;
    component.on_load();
  }
  // on_load may have deactivated the node, so the mark is read again.
  if (node.active_in_hierarchy_) enable(component);
}

void Lifecycle::set_enabled(Component& component, bool enabled) {
  if (component.enabled_ == enabled) return;
  // Kept even while the node is inactive; enable reads it when the node is activated later.
  component.enabled_ = enabled;
  if (!enabled) {
    disable(component);
    return;
  }
  // Enabling a never-loaded component on an active node cannot happen: on_load runs on
  // activation whatever the switch says. Still load first, to keep the promise of the order.
  if (component.node_ && component.node_->active_in_hierarchy_ && !component.loaded_) {
    component.loaded_ = true;
    component.on_load();
  }
  if (component.node_ && component.node_->active_in_hierarchy_) enable(component);
}

void Lifecycle::disable_for_destroy(Component& component) {
  // Set first, so that enable refuses the component if its own on_disable tries to switch it back
  // on.
  component.destroying_ = true;
  disable(component);
}

void Lifecycle::destroy_component(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  if (component.loaded_) component.on_destroy();
}

void Lifecycle::enable(Component& component) {
  if (component.enabled_in_hierarchy_ || !component.enabled_ || component.destroying_) return;
  component.enabled_in_hierarchy_ = true;
  component.on_enable();
}

void Lifecycle::disable(Component& component) {
  if (!component.enabled_in_hierarchy_) return;
  component.enabled_in_hierarchy_ = false;
  component.on_disable();
}

void Lifecycle::collect_enabled(Node& node, std::vector<Component*>& out) {
  if (!node.active_in_hierarchy_) return;
  for (Component* c : node.components_)
    if (c->enabled_in_hierarchy_) out.push_back(c);
  for (Node* child : node.children_) collect_enabled(*child, out);
}

void Lifecycle::start_pending(Node& root) {
  std::vector<Component*> list;
  collect_enabled(root, list);
  std::vector<WeakRef<Component>> refs(list.begin(), list.end());
  for (const WeakRef<Component>& ref : refs) {
    Component* c = ref.get();
    if (!c || c->started_ || !c->enabled_in_hierarchy_) continue;
    c->started_ = true;
    c->start();
  }
}

// Collects afresh after the starts. A component that a start hook has just enabled is in the list
// but not started, so it waits until start_pending has run again.
void Lifecycle::update(Node& root, float dt) {
  std::vector<Component*> list;
  collect_enabled(root, list);
  std::vector<WeakRef<Component>> refs(list.begin(), list.end());
  for (const WeakRef<Component>& ref : refs) {
    Component* c = ref.get();
    if (c && c->started_ && c->enabled_in_hierarchy_) c->update(dt);
  }
}

void Lifecycle::late_update(Node& root, float dt) {
  std::vector<Component*> list;
  collect_enabled(root, list);
  std::vector<WeakRef<Component>> refs(list.begin(), list.end());
  for (const WeakRef<Component>& ref : refs) {
    Component* c = ref.get();
    if (c && c->started_ && c->enabled_in_hierarchy_) c->late_update(dt);
  }
}

}  // namespace orvanta::engine::detail
