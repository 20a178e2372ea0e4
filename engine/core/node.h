// Node: one element of the scene tree. It carries a name (UTF-8; siblings may share it), a layer
// mask, an active switch, a local transform (position, rotation about z in degrees
// counter-clockwise, scale), ordered children and ordered components. The world matrix is
// cached and recomputed only after the node or an ancestor moved.
//
// A node owns its children and its components. A node is active in the hierarchy when it and
// every ancestor are active and the tree belongs to a running scene; becoming active or inactive
// drives the components' lifecycle (component.h). Removing a child deactivates it and hands it
// back; destroy() deactivates now and frees at the end of the frame. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/weak_ref.h"

namespace orvanta::engine {

class Scene;

class Node : public Trackable {
 public:
  explicit Node(std::string name = {});
  ~Node();  // runs the pending on_destroy hooks of the subtree when this is the top of a tree
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- identity ---
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  std::uint32_t layer() const { return layer_; }
  void set_layer(std::uint32_t layer) { layer_ = layer; }

  // --- activity ---
  bool active() const { return active_; }
  void set_active(bool active);
  bool active_in_hierarchy() const { return active_in_hierarchy_; }

  // --- local transform (relative to the parent) ---
  const glm::vec3& position() const { return position_; }
  void set_position(const glm::vec3& position);
  float rotation() const { return rotation_; }  // degrees about z, counter-clockwise
  void set_rotation(float degrees);
  const glm::vec3& scale() const { return scale_; }
  void set_scale(const glm::vec3& scale);

  // --- world transform ---
  // parent's world matrix × translate(position) × rotate_z(rotation) × scale(scale).
  const glm::mat4& world_matrix() const;
  glm::vec3 world_position() const;
  // The sum of the rotations up to the root, in degrees (not wrapped).
  float world_rotation() const;
  // Moves the node so that its origin lands on `world` (the parent's matrix must be invertible).
  void set_world_position(const glm::vec3& world);

  // --- tree ---
  Node* parent() const { return parent_; }
  const std::vector<Node*>& children() const { return children_; }
  // Appends a child (taking it from nobody: it must have no parent); returns it.
  Node& add_child(std::unique_ptr<Node> child);
  Node& create_child(std::string name);
  // Detaches a direct child (deactivating it first) and hands it to the caller.
  std::unique_ptr<Node> remove_child(Node& child);
  // Moves this node under `new_parent`, appended last, keeping its local transform.
  void set_parent(Node& new_parent);
  std::size_t sibling_index() const;
  void set_sibling_index(std::size_t index);

  // The first direct child named `name`, or nullptr.
  Node* find_child(std::string_view name) const;
  // The descendant at a relative node path ("UI2D/item-debug[1]/la"), or nullptr.
  Node* find_path(std::string_view path) const;
  // This node's path from its scene's root nodes (or from the top of a free tree), as in
  // node_path.h.
  std::string path() const;
  // How many earlier siblings share this node's name.
  std::size_t occurrence() const;
  // The scene whose tree holds this node, or nullptr.
  Scene* scene() const;

  // --- components ---
  // Creates and adds a component; when the node is active its on_load and on_enable run now.
  template <typename T, typename... Args>
  T& add_component(Args&&... args) {
    return static_cast<T&>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& add_component(std::unique_ptr<Component> component);
  const std::vector<Component*>& components() const { return components_; }
  // The first component of type T (or derived from it), or nullptr.
  template <typename T>
  T* get_component() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  // --- destruction ---
  // Deactivates the subtree now; it is freed at the end of the frame (Scene::purge_destroyed).
  // A node outside any scene is freed at once. The root of a scene cannot be destroyed.
  void destroy();
  bool destroying() const { return destroying_; }

 private:
  friend class Scene;
  friend class Component;
  friend class detail::Lifecycle;

  bool parent_active_in_hierarchy() const;
  void mark_world_dirty();
  void take_child(std::unique_ptr<Node> child);       // appends without lifecycle work
  std::unique_ptr<Node> release_child(Node& child);   // detaches without lifecycle work
  std::unique_ptr<Component> release_component(Component& component);

  std::string name_;
  std::uint32_t layer_ = layers::DEFAULT;
  bool active_ = true;
  bool active_in_hierarchy_ = false;
  bool destroying_ = false;

  glm::vec3 position_{0.0f};
  float rotation_ = 0.0f;
  glm::vec3 scale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool world_dirty_ = true;  // invariant: a dirty node has only dirty descendants

  Node* parent_ = nullptr;
  Scene* owner_scene_ = nullptr;     // set on a scene's root node only
  std::vector<Node*> children_;      // owned
  std::vector<Component*> components_;  // owned
};

}  // namespace orvanta::engine
