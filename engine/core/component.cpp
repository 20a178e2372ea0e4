#include "engine/core/component.h"

#include "engine/core/internal/lifecycle.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::engine {

Component::~Component() = default;

void Component::set_enabled(bool enabled) { detail::Lifecycle::set_enabled(*this, enabled); }

void Component::destroy() {
  if (destroying_) return;
  detail::Lifecycle::disable_for_destroy(*this);
  if (!node_) return;
  if (Scene* scene = node_->scene()) {
    scene->queue_destroy(*this);
    return;
  }
  // Outside a scene nothing runs a frame, so finish now. This frees the component.
  detail::Lifecycle::destroy_component(*this);
  node_->release_component(*this).reset();
}

}  // namespace orvanta::engine
