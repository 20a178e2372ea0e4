// UITransform ("cc.UITransform"): the 2D extent of a node, a content size and an anchor point.
// The content rect lies in the node's local frame, from -anchor × size to (1 - anchor) × size,
// so the anchor is the point of the rect that sits at the node's position. Renderers stretch
// their content over it, widgets size and place it, input hit-tests it. Holds no behaviour of
// its own beyond geometry.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/value_types.h"

namespace orvanta::engine {

class ClassRegistry;

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

class UITransform : public Component {
 public:
  Size content_size() const { return content_size_; }
  void set_content_size(Size size) { content_size_ = size; }
  glm::vec2 anchor_point() const { return anchor_point_; }
  void set_anchor_point(glm::vec2 anchor) { anchor_point_ = anchor; }

  // The content rect in the node's local frame.
  Rect local_rect() const;
  // Whether a world point lies inside the content rect, through the node's world transform
  // (position, rotation and scale of the node and its ancestors). Edges count as inside.
  bool contains_world_point(glm::vec2 world) const;

  static void register_class(ClassRegistry& classes);

 private:
  Size content_size_{100, 100};
  glm::vec2 anchor_point_{0.5f, 0.5f};
};

}  // namespace orvanta::engine
