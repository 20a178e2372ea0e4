/*
 * Hands the engine the lighting classes in two ways, then fits a loaded scene to its device. The
 * collider goes straight into the class registry, while the six component classes enter the bundle
 * catalogue as pairs of a class id and a registering function. Once a scene exists, a walk over
 * its whole node tree gives its lighting systems one shared set of selection limits.
 */
#include "assets/Orvanta-samples/app_classes.h"

#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/polygon_collider.h"
#include "assets/Orvanta/shadow_camera_link.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/bundle_classes.h"
#include "engine/render/capabilities.h"

namespace orvanta::app {
namespace {

template <typename Fn>
void for_each_node(engine::Node& node, const Fn& fn) {
  fn(node);
  for (engine::Node* child : node.children()) for_each_node(*child, fn);
}

}  // namespace

void register_engine_classes(engine::ClassRegistry& classes) { lighting::PolygonCollider2D::register_class(classes); }

void add_compiled_bundle_classes(loader::BundleClassCatalogue& catalogue) {
  catalogue.add(lighting::kLightSourceClassId, &lighting::LightSource::register_class);
  catalogue.add(lighting::kLightReceiverClassId, &lighting::LightReceiver::register_class);
  catalogue.add(lighting::kLightingSystemClassId, &lighting::LightingSystem::register_class);
  catalogue.add(lighting::kLightObstacleClassId, &lighting::LightObstacle::register_class);
  catalogue.add(lighting::kShadowMapRendererClassId, &lighting::ShadowMapRenderer::register_class);
  catalogue.add(lighting::kShadowCameraLinkClassId, &lighting::ShadowCameraLink::register_class);
}

void prepare_scene(engine::Scene& scene, const render::Capabilities& caps) {
  lighting::SelectionLimits limits;
  // With WebGL 2 the limits keep their defaults; without it the polygon limit alone is lowered.
  // Either way every system found receives them, so they also replace limits that a system was
  // given earlier.
  if (!caps.webgl2) limits.max_custom_polygons = lighting::kMaxCustomPolygonsGles2;
  for_each_node(scene.root(), [&](engine::Node& node) {
    for (engine::Component* c : node.components())
      if (auto* system = dynamic_cast<lighting::LightingSystem*>(c)) system->set_selection_limits(limits);
  });
}

}  // namespace orvanta::app
