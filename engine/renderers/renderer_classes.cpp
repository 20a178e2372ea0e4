/*
 * Hands one registry to the register_class function of each listed component class in turn. A
 * class added to the renderers needs its own call in this list to be registered along with them.
 */
#include "engine/renderers/renderer_classes.h"

#include "engine/renderers/camera.h"
#include "engine/renderers/label.h"
#include "engine/renderers/skeleton_renderer.h"
#include "engine/renderers/sprite.h"
#include "engine/renderers/tiled_layer.h"
#include "engine/renderers/tiled_map.h"

namespace orvanta::engine {

void register_renderer_classes(ClassRegistry& classes) {
  Camera::register_class(classes);
  Sprite::register_class(classes);
  Label::register_class(classes);
  TiledMap::register_class(classes);
  TiledLayer::register_class(classes);
  TiledObjectGroup::register_class(classes);
  SkeletonRenderer::register_class(classes);
}

}  // namespace orvanta::engine
