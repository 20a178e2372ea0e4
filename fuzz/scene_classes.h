// The classes a fuzzed scene may name: the engine's UI and renderer classes, the lighting
// package's and the collider that the demonstration scene stands on, and the scene format's test
// classes (one field of every type). Registered once; for the targets that read scenes.
#pragma once

#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/polygon_collider.h"
#include "assets/Orvanta/shadow_camera_link.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/class_registry.h"
#include "engine/core/scene_test_classes.h"
#include "engine/renderers/renderer_classes.h"
#include "engine/ui/ui_classes.h"

namespace orvanta::fuzz {

inline const engine::ClassRegistry& scene_classes() {
  static engine::ClassRegistry classes;
  static const bool registered = [] {
    engine::register_ui_classes(classes);
    engine::register_renderer_classes(classes);
    lighting::PolygonCollider2D::register_class(classes);
    lighting::LightSource::register_class(classes);
    lighting::LightReceiver::register_class(classes);
    lighting::LightingSystem::register_class(classes);
    lighting::LightObstacle::register_class(classes);
    lighting::ShadowMapRenderer::register_class(classes);
    lighting::ShadowCameraLink::register_class(classes);
    engine::testing::register_test_classes(classes);
    return true;
  }();
  (void)registered;
  return classes;
}

}  // namespace orvanta::fuzz
