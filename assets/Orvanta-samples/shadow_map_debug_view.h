// ShadowMapDebugView: shows the current shadow map on its node's sprite while the node is shown.
// The map holds one bit per shadow-casting light (ids 0 to 31, 8 per channel), which as colours
// would mean little (and the alpha bits would make it see-through), so the sprite draws with a
// material of its own that reads the map texel under each point and paints every set bit (the
// shadow of that light) in the colour of its light id (hues spread by the golden ratio), mixed
// where shadows overlap; texels that no shadow reaches are near black. The view's corners are the map's corners: it shows the game
// camera's whole view. Between frames in which the map is absent (shadows off) it shows black.
//
// No stored fields. Needs a cc.Sprite on its node and the scene's ShadowMapRenderer at
// "LightSystemKeep/OrvantaShadow".
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"

namespace orvanta::engine {
class ClassRegistry;
}
namespace orvanta::render {
class MaterialInstance;
}

namespace orvanta::app {

inline constexpr const char* kShadowMapDebugViewClassId = "ShadowMapDebugView";

// The debug view's effect, "shadow-map-debug", in both GLSL forms (its tests draw with it).
std::string_view shadow_map_debug_effect();

class ShadowMapDebugView : public engine::Component {
 public:
  void late_update(float dt) override;

  static void register_class(engine::ClassRegistry& classes);

 private:
  std::shared_ptr<render::MaterialInstance> material_;
  bool failed_ = false;  // the material could not be made: the sprite stays as it is
};

}  // namespace orvanta::app
