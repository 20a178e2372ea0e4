// LightingSystem: the one component that ties the lighting together at run time. While enabled in
// a running scene it adds a step to the director's Prepare stage (after Layout, before the
// cameras draw) that runs update_receivers() over the scene:
//   1. snapshot every enabled LightSource of an active node, in tree order (light id = that
//      order, for the first 32);
//   2. for every enabled LightReceiver whose node has a Renderer2D: give the renderer its own
//      instance of the receiver effect (once), choose its lights (layer rule, then the
//      receiver's LightChooser against its world bounds), pack them and write the three blocks
//      by member name, the switches, the ambient term, the normal map and the sprite-light
//      texture (that of the first chosen sprite light's frame; sprite lights of other textures
//      are left out for that receiver, which says so once on the console).
// Shadows are not drawn yet: shadowOnOff is always 0 and inEditMode 0.
//
// Stored fields, in order: _enableShadow (false), _ambientColor (white), dynamicShadowMapCamera
// (a cc.Camera, none), lightReceiverEffect (a cc.EffectAsset, none). The effect may also be set
// in code (set_receiver_effect), which wins over the stored one. The switches for lighting,
// ambient light and normal maps are not stored and start on; ambientIntensity is 0.4.
// The class id is provisional until the stored scene's id is known.
#pragma once

#include <memory>

#include "assets/Orvanta/light_selection.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/director.h"
#include "engine/core/value_types.h"
#include "engine/render/effect.h"
#include "engine/render/result.h"

namespace orvanta::engine {
class ClassRegistry;
}

namespace orvanta::lighting {

inline constexpr const char* kLightingSystemClassId = "LightingSystem";

// What update_receivers() needs from the lighting system.
struct LightingSettings {
  bool lighting = true;     // lightOnOff
  bool ambient = true;      // ambientOnOffResult
  bool normal_maps = true;  // the global normal-map switch
  engine::Color ambient_color{255, 255, 255, 255};
  float ambient_intensity = 0.4f;
  SelectionLimits limits;   // max_custom_polygons = kMaxCustomPolygonsGles2 in the 1.00 form
};

// One frame of receiver updates over the tree under `root`. Returns the first error met (an
// effect that lacks a name, ...); the other receivers are still updated.
render::Status update_receivers(engine::Node& root, const std::shared_ptr<const render::Effect>& effect,
                                const LightingSettings& settings);

class LightingSystem : public engine::Component {
 public:
  bool enable_shadow() const { return enable_shadow_; }
  void set_enable_shadow(bool on) { enable_shadow_ = on; }
  engine::Color ambient_color() const { return settings_.ambient_color; }
  void set_ambient_color(engine::Color c) { settings_.ambient_color = c; }
  engine::Component* shadow_camera() const { return dynamic_shadow_map_camera_; }

  bool lighting_on() const { return settings_.lighting; }
  void set_lighting_on(bool on) { settings_.lighting = on; }
  bool ambient_on() const { return settings_.ambient; }
  void set_ambient_on(bool on) { settings_.ambient = on; }
  bool normal_maps_on() const { return settings_.normal_maps; }
  void set_normal_maps_on(bool on) { settings_.normal_maps = on; }
  void set_selection_limits(SelectionLimits limits) { settings_.limits = limits; }

  const engine::AssetRef& light_receiver_effect() const { return light_receiver_effect_; }
  void set_light_receiver_effect(engine::AssetRef effect) { light_receiver_effect_ = std::move(effect); }
  void set_receiver_effect(std::shared_ptr<const render::Effect> effect) { effect_ = std::move(effect); }
  // The effect receivers are made from: the one set in code, else the stored asset's; or null.
  std::shared_ptr<const render::Effect> receiver_effect() const;

  // Runs one frame's update over the scene this component's node is in.
  render::Status update_now();
  const render::Status& last_status() const { return last_status_; }

  static void register_class(engine::ClassRegistry& classes);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  // Stored; ambient colour lives in settings_.
  bool enable_shadow_ = false;
  engine::Component* dynamic_shadow_map_camera_ = nullptr;
  engine::AssetRef light_receiver_effect_;

  LightingSettings settings_;
  std::shared_ptr<const render::Effect> effect_;
  engine::Director* director_ = nullptr;
  engine::Director::StepId step_ = 0;
  render::Status last_status_;
};

}  // namespace orvanta::lighting
