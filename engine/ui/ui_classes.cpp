/*
 * Hands one registry to each component class, so scenes that use these types can be loaded.
 */
#include "engine/ui/ui_classes.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/widget.h"

namespace orvanta::engine {

void register_ui_classes(ClassRegistry& classes) {
  UITransform::register_class(classes);
  Widget::register_class(classes);
  Canvas::register_class(classes);
}

}  // namespace orvanta::engine
