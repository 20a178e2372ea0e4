/*
 * Walks the active nodes depth first and, on each one, fits canvases, then aligns widgets, then
 * descends, because a child's alignment reads the size its parent has just received.
 */
#include "engine/ui/ui_layout.h"

#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"

namespace orvanta::engine {

void layout_ui(Node& root, const View& view) {
  // Ends the walk for the whole subtree, so widgets below an inactive node are not marked as
  // aligned and still get their turn once it is activated.
  if (!root.active_in_hierarchy()) return;
  const std::uint64_t generation = view.generation();
  // Canvas first, whatever the order of the node's components: widgets depend on its size.
  for (Component* c : root.components()) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    if (canvas && canvas->enabled_in_hierarchy() && canvas->needs_fit(generation)) canvas->fit(view.fit(), generation);
  }
  for (Component* c : root.components()) {
    auto* widget = dynamic_cast<Widget*>(c);
    if (widget && widget->enabled_in_hierarchy() && widget->needs_alignment(generation))
      widget->align(view.fit(), generation);
  }
  for (Node* child : root.children()) layout_ui(*child, view);
}

Director::StepId install_ui_layout(Director& director, const View& view) {
  return director.add_step(FrameStage::Layout, [&view](Director& d, float) {
    if (Scene* scene = d.scene()) layout_ui(scene->root(), view);
  });
}

}  // namespace orvanta::engine
