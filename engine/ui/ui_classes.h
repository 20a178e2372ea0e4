// Registers the interface's component classes: cc.UITransform, cc.Widget, cc.Canvas.
#pragma once

namespace orvanta::engine {

class ClassRegistry;

void register_ui_classes(ClassRegistry& classes);

}  // namespace orvanta::engine
