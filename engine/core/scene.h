// Scene: one tree of nodes under a hidden root node, plus the queue of deferred destruction.
// The root node carries the scene's name; its children are the scene's root nodes, in order,
// and paths (node_path.h) start below it. Nothing in a scene is active until a Director runs it;
// then the whole tree activates. When the scene ends (replaced, or destroyed while running),
// every component is disabled and then destroyed, in tree order.
// Scenes are built in code or read from the scene format (scene_format.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/weak_ref.h"

namespace orvanta::engine {

class Director;

class Scene {
 public:
  explicit Scene(std::string name = "scene");
  ~Scene();  // ends the scene first when it is still running
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return root_->name(); }
  // The hidden root: add the scene's root nodes to it.
  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  // The node at a path from the root nodes ("Canvas/UI2D/pre"), or nullptr.
  Node* find(std::string_view path) const { return root_->find_path(path); }

  bool running() const { return running_; }
  // The director that runs this scene, or nullptr.
  Director* director() const { return director_; }

  // Frees what destroy() was called on since the last purge (the director does it every frame).
  void purge_destroyed();

 private:
  friend class Director;
  friend class Node;
  friend class Component;

  void launch(Director* director);
  void end();
  void queue_destroy(Node& node) { doomed_nodes_.emplace_back(&node); }
  void queue_destroy(Component& component) { doomed_components_.emplace_back(&component); }

  std::unique_ptr<Node> root_;
  bool running_ = false;
  Director* director_ = nullptr;
  std::vector<WeakRef<Node>> doomed_nodes_;
  std::vector<WeakRef<Component>> doomed_components_;
};

}  // namespace orvanta::engine
