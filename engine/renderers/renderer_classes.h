// Registers the component classes of the 2D renderers and cameras: cc.Camera, cc.Sprite, cc.Label,
// cc.TiledMap, cc.TiledLayer, cc.TiledObjectGroup, sp.Skeleton. Their stored fields are listed in
// camera.h, sprite.h, label.h, tiled_map.h, tiled_layer.h and skeleton_renderer.h.
#pragma once

namespace orvanta::engine {

class ClassRegistry;

void register_renderer_classes(ClassRegistry& classes);

}  // namespace orvanta::engine
