// What the demonstration adds to the engine it runs on, shared by the page's engine and the
// native one (tools/frame, tests, benchmarks):
//   - the engine classes that the scene's components stand on (cc.PolygonCollider2D);
//   - the component classes that bundle "main" makes known (the lighting package's, and the
//     demonstration's own), one line each in app_classes.cpp;
//   - the adjustments that a loaded scene needs for the device it runs on.
#pragma once

namespace orvanta::engine {
class ClassRegistry;
class Scene;
}  // namespace orvanta::engine
namespace orvanta::loader {
class BundleClassCatalogue;
}
namespace orvanta::render {
struct Capabilities;
}

namespace orvanta::app {

void register_engine_classes(engine::ClassRegistry& classes);
void add_compiled_bundle_classes(loader::BundleClassCatalogue& catalogue);

// Before the scene runs: the WebGL 1 form of the receiver effect reads 8 custom-polygon slots
// rather than 16, so every lighting system chooses lights for that many.
void prepare_scene(engine::Scene& scene, const render::Capabilities& caps);

}  // namespace orvanta::app
