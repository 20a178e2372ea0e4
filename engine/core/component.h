// Component: the base of everything that lives on a node and takes part in the frame (scripts,
// renderers, layout, lighting). A component is created on its own, handed to a node, and from
// then on the engine calls its lifecycle hooks:
//
//   on_load     once, the first time its node is active in a running scene (even while the
//               component itself is disabled); all on_load calls of a newly activated subtree
//               run, in tree order, before any of its on_enable calls
//   on_enable   whenever it becomes enabled while its node is active in the hierarchy
//   start       once, at the beginning of the first frame in which it is enabled
//   update      every frame while enabled, after every pending start
//   late_update every frame while enabled, after every update
//   on_disable  whenever it stops being enabled in the hierarchy: set_enabled(false), its node or
//               an ancestor deactivated or removed, destroy(), or the scene ending
//   on_destroy  once, when it (or its node) is destroyed or the scene ends, if on_load ran
//
// "Tree order" is pre-order: a node before its children, siblings and components in their order.
// A component must not use node() in its constructor; on_load is the place for set-up work.
// Components are registered with a ClassRegistry to be saved and loaded (see class_registry.h).
#pragma once

#include "engine/core/weak_ref.h"

namespace orvanta::engine {

class Node;
namespace detail {
class Lifecycle;
}

class Component : public Trackable {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The node that holds this component; valid from the moment it is added.
  Node& node() const { return *node_; }
  bool has_node() const { return node_ != nullptr; }

  // The component's own switch; stored in scenes.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // True between on_enable and on_disable: enabled, and the node active in a running scene.
  bool enabled_in_hierarchy() const { return enabled_in_hierarchy_; }

  // Disables the component now and removes it at the end of the frame (on_destroy first).
  void destroy();
  bool destroying() const { return destroying_; }

 protected:
  virtual void on_load() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update(float /*dt*/) {}
  virtual void late_update(float /*dt*/) {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class Node;
  friend class detail::Lifecycle;

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool loaded_ = false;
  bool started_ = false;
  bool enabled_in_hierarchy_ = false;
  bool destroying_ = false;
  bool destroyed_ = false;  // on_destroy has run (or can no longer run)
};

}  // namespace orvanta::engine
