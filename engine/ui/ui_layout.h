// The interface's per-frame layout step: fits every canvas to the view and aligns every widget
// that needs it, walking the active tree in order so that a node is placed before its children
// align to it (and a canvas before the widgets below it). Runs in the director's Layout stage,
// after the scripts and before anything is drawn.
#pragma once

#include "engine/core/director.h"
#include "engine/ui/view.h"

namespace orvanta::engine {

class Node;

// One layout pass over the tree under `root` (a scene's root node).
void layout_ui(Node& root, const View& view);

// Adds layout_ui over the running scene to the director's Layout stage. `view` must outlive
// the step (or remove it with the returned id).
Director::StepId install_ui_layout(Director& director, const View& view);

}  // namespace orvanta::engine
