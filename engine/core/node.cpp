/*
 * Keeps a tree of nodes consistent while it is built, rearranged and freed, so that parent links,
 * ownership, cached world matrices and activity change together. Tree edits go through take_child
 * and release_child, which only relink nodes and mark matrices dirty; the public methods around
 * them call Lifecycle before a detach and after an attach. Setters push a dirty flag down the
 * tree, and world_matrix() pulls fresh values from the parents on demand. Paths rest on names and
 * sibling order, so a rename or reorder can change them.
 */
#include "engine/core/node.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/internal/check.h"
#include "engine/core/internal/lifecycle.h"
#include "engine/core/node_path.h"
#include "engine/core/scene.h"

namespace orvanta::engine {

using detail::Lifecycle;
using detail::require;

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Only the top of the freed tree runs the hooks, so that every on_destroy still sees the whole
  // tree alive.
  if (!parent_) Lifecycle::destroy_subtree(*this);
  // The children still have parent_ set, so their own destructors skip the hooks above and only
  // free memory.
  for (Node* child : children_) delete child;
  for (Component* component : components_) delete component;
}

// --- activity ---

bool Node::parent_active_in_hierarchy() const {
  // Only the top of a tree asks its scene, so a free tree never counts as active here.
  if (parent_) return parent_->active_in_hierarchy_;
  return owner_scene_ && owner_scene_->running();
}

void Node::set_active(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (active) {
    if (parent_active_in_hierarchy()) Lifecycle::activate(*this);
  } else {
    Lifecycle::deactivate(*this);
  }
}

// --- transform ---

void Node::set_position(const glm::vec3& position) {
  position_ = position;
  mark_world_dirty();
}

void Node::set_rotation(float degrees) {
  rotation_ = degrees;
  mark_world_dirty();
}

void Node::set_scale(const glm::vec3& scale) {
  scale_ = scale;
  mark_world_dirty();
}

void Node::mark_world_dirty() {
  // Stopping early relies on the invariant that a dirty node has only dirty descendants.
  if (world_dirty_) return;
  world_dirty_ = true;
  for (Node* child : children_) child->mark_world_dirty();
}

const glm::mat4& Node::world_matrix() const {
  if (world_dirty_) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), position_);
    local = glm::rotate(local, glm::radians(rotation_), glm::vec3(0.0f, 0.0f, 1.0f));
    local = glm::scale(local, scale_);
    // The recursion refreshes dirty ancestors first, so a clean node never ends up below a dirty
    // one.
    world_ = parent_ ? parent_->world_matrix() * local : local;
    world_dirty_ = false;
  }
  return world_;
}

glm::vec3 Node::world_position() const { return glm::vec3(world_matrix()[3]); }

float Node::world_rotation() const {
  float sum = 0.0f;
  for (const Node* n = this; n; n = n->parent_) sum += n->rotation_;
  return sum;
}

void Node::set_world_position(const glm::vec3& world) {
  if (!parent_) {
    set_position(world);
    return;
  }
  // The w of 1 lets the parent's translation take part: under a parent at (100, 0, 0) turned by 90
  // degrees, world (100, 10, 0) becomes local (10, 0, 0).
  const glm::vec4 local = glm::inverse(parent_->world_matrix()) * glm::vec4(world, 1.0f);
  set_position(glm::vec3(local));
}

// --- tree ---

void Node::take_child(std::unique_ptr<Node> child) {
  child->parent_ = this;
  child->mark_world_dirty();
  children_.push_back(child.release());
}

std::unique_ptr<Node> Node::release_child(Node& child) {
  auto it = std::find(children_.begin(), children_.end(), &child);
  require(it != children_.end(), "remove_child: not a child of this node");
  children_.erase(it);
  child.parent_ = nullptr;
  child.mark_world_dirty();
  return std::unique_ptr<Node>(&child);
}

Node& Node::add_child(std::unique_ptr<Node> child) {
  require(child && !child->parent_ && !child->owner_scene_, "add_child: the node already has a parent");
  Node& added = *child;
  take_child(std::move(child));
  if (active_in_hierarchy_ && added.active_) Lifecycle::activate(added);
  return added;
}

Node& Node::create_child(std::string name) { return add_child(std::make_unique<Node>(std::move(name))); }

std::unique_ptr<Node> Node::remove_child(Node& child) {
  require(child.parent_ == this, "remove_child: not a child of this node");
  Lifecycle::deactivate(child);
  return release_child(child);
}

void Node::set_parent(Node& new_parent) {
  require(parent_ != nullptr, "set_parent: a node without a parent is moved with add_child");
  // Starting at new_parent itself also rejects a move under the node's own self. A cycle would
  // make every walk up the parents endless.
  for (const Node* n = &new_parent; n; n = n->parent_)
    require(n != this, "set_parent: a node cannot move under itself");
  if (parent_ == &new_parent) {
    set_sibling_index(new_parent.children_.size() - 1);
    return;
  }
  const bool was_active = active_in_hierarchy_;
  // Lifecycle work happens only when activity changes through the move: deactivation while the old
  // ancestors are still linked, activation once the new ones are.
  const bool will_be_active = active_ && !destroying_ && new_parent.active_in_hierarchy_;
  if (was_active && !will_be_active) Lifecycle::deactivate(*this);
  new_parent.take_child(parent_->release_child(*this));
  if (!was_active && will_be_active) Lifecycle::activate(*this);
}

std::size_t Node::sibling_index() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Node::set_sibling_index(std::size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // The index counts positions after the node is taken out: in a, b, c, d, moving a to 2 leaves b,
  // c, d and then gives b, c, a, d. Too large an index means last.
  index = std::min(index, siblings.size() - 1);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(sibling_index()));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

Node* Node::find_child(std::string_view name) const {
  for (Node* child : children_)
    if (child->name_ == name) return child;
  return nullptr;
}

Node* Node::find_path(std::string_view path) const {
  Result<std::vector<PathSegment>> segments = parse_node_path(path);
  if (!segments) return nullptr;
  const Node* at = this;
  for (const PathSegment& seg : *segments) {
    const Node* next = nullptr;
    std::size_t seen = 0;
    for (const Node* child : at->children_) {
      if (child->name_ != seg.name) continue;
      // For "a[1]" the first child named a is compared as 0 and skipped, the second as 1 and
      // taken.
      if (seen++ == seg.occurrence) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Node*>(at);
}

std::size_t Node::occurrence() const {
  if (!parent_) return 0;
  std::size_t count = 0;
  for (const Node* sibling : parent_->children_) {
    if (sibling == this) break;
    if (sibling->name_ == name_) ++count;
  }
  return count;
}

std::string Node::path() const {
  std::vector<const Node*> chain;
  // The walk stops below a scene's root, whose name is left out; in a free tree the top's name is
  // included.
  for (const Node* n = this; n && !n->owner_scene_; n = n->parent_) chain.push_back(n);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += format_path_segment((*it)->name_, (*it)->occurrence());
  }
  return out;
}

Scene* Node::scene() const {
  const Node* top = this;
  while (top->parent_) top = top->parent_;
  return top->owner_scene_;
}

// --- components ---

Component& Node::add_component(std::unique_ptr<Component> component) {
  require(component && !component->node_, "add_component: the component already has a node");
  Component& added = *component;
  // The component is linked on both sides before attach, so code run from there can already reach
  // its node.
  added.node_ = this;
  components_.push_back(component.release());
  Lifecycle::attach(added);
  return added;
}

std::unique_ptr<Component> Node::release_component(Component& component) {
  auto it = std::find(components_.begin(), components_.end(), &component);
  require(it != components_.end(), "release_component: not a component of this node");
  components_.erase(it);
  return std::unique_ptr<Component>(&component);
}

// --- destruction ---

void Node::destroy() {
  require(!owner_scene_, "destroy: the root of a scene ends with its scene");
  if (destroying_) return;
  // Set before deactivating, so a nested destroy() returns at once and set_parent cannot
  // reactivate the node.
  destroying_ = true;
  Lifecycle::deactivate(*this);
  if (Scene* scene = this->scene()) {
    scene->queue_destroy(*this);
    return;
  }
  if (parent_) {
    parent_->release_child(*this).reset();  // frees this node
    return;
  }
  Lifecycle::destroy_subtree(*this);  // a free top node: its owner frees it
}

}  // namespace orvanta::engine
