/*
 * Collects a widget's settings, its node's size and its parent's frame into one input, runs the
 * layout arithmetic and writes position and size back to the node. Enabling the widget or changing
 * its flags or margins sets a pending mark; align() clears it and records the view's generation,
 * and needs_alignment() decides from both.
 */
#include "engine/ui/widget.h"

#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

void Widget::set_align_flags(std::uint32_t flags) {
  align_flags_ = flags;
  pending_ = true;
}

WidgetMargins Widget::margins() const {
  return {left_, right_, top_, bottom_, horizontal_center_, vertical_center_};
}

void Widget::set_margins(const WidgetMargins& m) {
  left_ = m.left;
  right_ = m.right;
  top_ = m.top;
  bottom_ = m.bottom;
  horizontal_center_ = m.horizontal_center;
  vertical_center_ = m.vertical_center;
  pending_ = true;
}

bool Widget::needs_alignment(std::uint64_t view_generation) const {
  switch (align_mode_) {
    case WidgetAlignMode::Always: return true;
    case WidgetAlignMode::Once: return pending_;
    case WidgetAlignMode::OnWindowResize: return pending_ || aligned_generation_ != view_generation;
  }
  return pending_;
}

void Widget::align(const ScreenFit& fit, std::uint64_t view_generation) {
  // Recorded before the early returns, so a widget that has nothing to align to counts as handled
  // too.
  pending_ = false;
  aligned_generation_ = view_generation;
  UITransform* self = node().get_component<UITransform>();
  Node* parent = node().parent();
  if (!self || !parent) return;

  WidgetLayoutInput in;
  glm::vec2 origin{0.0f};  // of the parent's frame, for the visible area at the scene's top
  if (const UITransform* frame = parent->get_component<UITransform>()) {
    in.parent_size = {frame->content_size().width, frame->content_size().height};
    in.parent_anchor = frame->anchor_point();
  } else if (Scene* scene = parent->scene(); scene && parent == &scene->root()) {
    in.parent_size = fit.visible_size;
    // Anchor 0, 0 makes the arithmetic count from the visible area's lower-left corner; `origin`
    // shifts between that frame and the scene's.
    in.parent_anchor = {0.0f, 0.0f};
    origin = fit.visible_origin;
  } else {
    return;
  }
  in.size = {self->content_size().width, self->content_size().height};
  in.anchor = self->anchor_point();
  in.scale = glm::vec2(node().scale());
  // With origin x = -200, a scene x of 600 becomes 800, the middle of a 1600 wide area; the shift
  // is undone below.
  in.position = glm::vec2(node().position()) - origin;
  in.flags = align_flags_;
  in.margins = margins();

  const WidgetLayout out = layout_widget(in);
  // Layout is 2D, so the node's z is carried over.
  node().set_position({out.position + origin, node().position().z});
  self->set_content_size({out.size.x, out.size.y});
}

void Widget::register_class(ClassRegistry& classes) {
  classes.define<Widget>("cc.Widget")
      .field("_alignFlags", &Widget::align_flags_)
      .field("_left", &Widget::left_)
      .field("_right", &Widget::right_)
      .field("_top", &Widget::top_)
      .field("_bottom", &Widget::bottom_)
      .field("_horizontalCenter", &Widget::horizontal_center_)
      .field("_verticalCenter", &Widget::vertical_center_)
      .field("_alignMode", &Widget::align_mode_,
             EnumValues{{"ONCE", 0}, {"ALWAYS", 1}, {"ON_WINDOW_RESIZE", 2}});
}

}  // namespace orvanta::engine
