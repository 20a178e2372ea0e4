// Internal: the one place that calls the components' lifecycle hooks and keeps their flags.
// Node, Component, Scene and Director go through it; nothing outside engine/core includes it.
#pragma once

#include <vector>

namespace orvanta::engine {
class Node;
class Component;
}

namespace orvanta::engine::detail {

class Lifecycle {
 public:
  // `node` has just become active in the hierarchy (its parent is active and so is it): marks
  // the active part of its subtree, then runs on_load over it, then on_enable, both in tree order.
  static void activate(Node& node);
  // `node` stops being active in the hierarchy: clears the marks and runs on_disable, tree order.
  static void deactivate(Node& node);
  // on_destroy for every loaded, not yet destroyed component of the subtree, in tree order.
  static void destroy_subtree(Node& node);

  // A component has just been added to `node`.
  static void attach(Component& component);
  static void set_enabled(Component& component, bool enabled);
  static void disable_for_destroy(Component& component);
  static void destroy_component(Component& component);

  // The frame phases over a scene's tree.
  static void start_pending(Node& root);
  static void update(Node& root, float dt);
  static void late_update(Node& root, float dt);

 private:
  static void enable(Component& component);
  static void disable(Component& component);
  static void collect_enabled(Node& node, std::vector<Component*>& out);
};

}  // namespace orvanta::engine::detail
