// LightingSystem: the one component that ties the lighting together at run time. It takes part in
// drawing (engine/renderers/render_participant.h): each frame, before the cameras are collected,
// prepare_render() runs over the scene it is in:
//   1. snapshot every enabled LightSource of an active node, in tree order; point lights take
//      the shadow ids 0, 1, 2 ... (the first 32);
//   2. shadows: the shadow camera (dynamicShadowMapCamera) is moved over the game camera's view
//      by its ShadowCameraLink and given the ShadowMapRenderer's map as its target (always, so
//      that it never draws into the window), and it draws only in frames where the map would
//      change (camera.h, skip_unchanged); while shadows are on, every point light with an id
//      gets its shadow mesh from the LightObstacle outlines, and the receivers get the map, its
//      mapping, shadowOnOff 1;
//   3. for every enabled LightReceiver whose node has a Renderer2D: give the renderer its own
//      instance of the receiver effect (once), choose its lights (layer rule, reach, then the
//      receiver's LightChooser against its world bounds), pack them and write the three blocks
//      by member name, the switches, the ambient term, the normal map, the shadow map and the
//      sprite-light texture (that of the first chosen sprite light's frame; sprite lights of
//      other textures are left out for that receiver, which says so once on the console). A
//      tile layer's tilesets other than its normal map's get a second instance with the same
//      values and useNormalMap 0 (tiled_layer_receiver.h). Each instance's macros leave out of
//      its program what changes none of its pixels: the loops of light kinds it does not hold,
//      the point lights' angle code where all of them light full circles, their turn where none
//      is turned, the normal map's read where it has none, the soft-shadow code where no point
//      light has a source radius (a light's size counts only while shadows are on). While the
//      light-budget view is on (set_budget_view), every instance draws the view instead
//      (light_budget.h), striped where the receiver's chooser met a limit.
//   4. a sprite or tile layer receiver larger than the piece size is drawn in pieces
//      (engine/renderers/material_pieces.h): squares of that size, cut again along the chosen
//      lights' reach boxes where the receiver is not turned, and joined where neighbours hold
//      the same lights (piece_cutting.h); each piece has an instance of its own that holds the
//      receiver's chosen lights that reach the piece, in the same slot order, and otherwise the
//      receiver's values; a piece without a point light reads no shadow map (shadowOnOff 0) and
//      one without any light no normal map, which change nothing of its pixels there. The
//      software rasterisers pay for every slot at every pixel, so a pixel far from the lights
//      costs the ambient term alone. The receiver's own instance keeps the whole list.
// A receiver effect that cannot be used — its source was damaged, or a pass does not compile on
// the device (checked once per effect, before any receiver gets it) — is told once on the console
// as an error, with the effect's own message, and the receivers are drawn unlit: their renderers
// keep (or go back to) the default sprite material. The rest of the frame's work goes on.
// inEditMode is always 0: the program is never the editor.
//
// Stored fields, in order: _enableShadow (false), _ambientColor (white), dynamicShadowMapCamera
// (a cc.Camera, none), lightReceiverEffect (a cc.EffectAsset, none). The effect may also be set
// in code (set_receiver_effect), which wins over the stored one. The switches for lighting,
// ambient light and normal maps are not stored and start on; ambientIntensity is 0.4.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "assets/Orvanta/light_selection.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/value_types.h"
#include "engine/render/effect.h"
#include "engine/render/material.h"
#include "common/result.h"
#include "engine/renderers/render_participant.h"

namespace orvanta::engine {
class ClassRegistry;
}

namespace orvanta::lighting {

inline constexpr const char* kLightingSystemClassId = "LightingSystem";

// The side of the grid a large sprite receiver is cut in (before the cuts along the lights' reach
// boxes): small enough that a piece away from a light's reach leaves that light out, large
// enough that the pieces stay few.
inline constexpr float kReceiverPieceSize = 128.0f;

// What update_receivers() needs from the lighting system.
struct LightingSettings {
  bool lighting = true;     // lightOnOff
  bool ambient = true;      // ambientOnOffResult
  bool normal_maps = true;  // the global normal-map switch
  engine::Color ambient_color{255, 255, 255, 255};
  float ambient_intensity = 0.4f;
  SelectionLimits limits;   // max_custom_polygons = kMaxCustomPolygonsGles2 in the 1.00 form
  // Sprite receivers larger than this (local units) are drawn in pieces, cut in a grid of this
  // size and along the lights' reach boxes, each with only the lights that reach it; 0 draws
  // every receiver whole.
  float piece_size = kReceiverPieceSize;
  // The light-budget view (light_budget.h) in place of the lit colours; not stored, starts off.
  bool budget_view = false;
};

// The textures a receiver's material binds besides its own (null: the effect's default).
struct ReceiverTextures {
  render::TextureHandle normal_map;    // normalMap, when useNormalMap is 1
  render::TextureHandle sprite_light;  // spriteLightTexture
  render::TextureHandle shadow_map;    // shadowMap, while shadows are on
  bool operator==(const ReceiverTextures&) const = default;
};

// Writes packed light blocks, PARAMS and the textures into a receiver-effect instance by member
// name, as the lighting system does each frame; stops at the first error.
Status write_receiver_material(render::MaterialInstance& material, const LightUniformsBlock& uniforms,
                                       const LightParametricBlock& parametric, const ParamsBlock& params,
                                       const ReceiverTextures& textures);

// What the receivers learn of this frame's shadow map.
struct ShadowInputs {
  bool on = false;          // shadowOnOff
  render::TextureHandle map;
  Vec4f mask_offset{0, 0, 0, 0};  // shadowMaskOffset
  Vec4f mask_area{0, 0, 0, 0};    // shadowMaskArea: the map's texels, the world size it covers
};

// The mapping of a shadow camera at `camera` with orthographic half-height `half_height` drawing
// into a map of aspect `aspect` (width ÷ height): uv (0, 0) at the view's bottom-left corner,
// (1, 1) at its top-right. `texels`, the map's size, goes into shadowMaskArea.xy, which only the
// soft-shadow code reads (it reads the bits between texel centres); 0 × 0 when unknown.
ShadowInputs shadow_mapping(glm::vec2 camera, float half_height, float aspect, render::TextureHandle map,
                            glm::vec2 texels = {0, 0});

// One frame of receiver updates over the tree under `root`, shadows off (tools, benchmarks).
// Returns the first error met (an effect that lacks a name, ...); the other receivers are still
// updated.
Status update_receivers(engine::Node& root, const std::shared_ptr<const render::Effect>& effect,
                                const LightingSettings& settings);

class LightReceiver;
class LightSource;

// One light of the scene and why it reaches a receiver or not.
struct LightExplanation {
  const LightSource* light = nullptr;
  LightVerdict verdict = LightVerdict::Kept;
  friend bool operator==(const LightExplanation&, const LightExplanation&) = default;
};

class LightingSystem : public engine::Component, public engine::RenderParticipant {
 public:
  bool enable_shadow() const { return enable_shadow_; }
  void set_enable_shadow(bool on) { enable_shadow_ = on; }
  engine::Color ambient_color() const { return settings_.ambient_color; }
  void set_ambient_color(engine::Color c) { settings_.ambient_color = c; }
  engine::Component* shadow_camera() const { return dynamic_shadow_map_camera_; }
  void set_dynamic_shadow_map_camera(engine::Component* camera) { dynamic_shadow_map_camera_ = camera; }

  bool lighting_on() const { return settings_.lighting; }
  void set_lighting_on(bool on) { settings_.lighting = on; }
  bool ambient_on() const { return settings_.ambient; }
  void set_ambient_on(bool on) { settings_.ambient = on; }
  bool normal_maps_on() const { return settings_.normal_maps; }
  void set_normal_maps_on(bool on) { settings_.normal_maps = on; }
  // The light-budget view: every receiver drawn in the colours of how many lights it evaluates.
  bool budget_view() const { return settings_.budget_view; }
  void set_budget_view(bool on) { settings_.budget_view = on; }
  void set_selection_limits(SelectionLimits limits) { settings_.limits = limits; }
  // The side of the pieces large sprite receivers are drawn in; 0 draws them whole.
  void set_piece_size(float size) { settings_.piece_size = size; }
  // Draws the shadow map in every frame, not only in those where what it shows has changed
  // (tests and benchmarks compare the two).
  void set_shadow_map_every_frame(bool on) { shadow_map_every_frame_ = on; }
  // The switches, ambient term and limits as update_receivers() takes them.
  const LightingSettings& settings() const { return settings_; }

  const engine::AssetRef& light_receiver_effect() const { return light_receiver_effect_; }
  void set_light_receiver_effect(engine::AssetRef effect) { light_receiver_effect_ = std::move(effect); }
  void set_receiver_effect(std::shared_ptr<const render::Effect> effect) { effect_ = std::move(effect); }
  // The effect receivers are made from: the one set in code, else the stored asset's; or null.
  std::shared_ptr<const render::Effect> receiver_effect() const;

  // The receivers' update alone, shadows off, over the scene this component's node is in.
  Status update_now();
  // The whole frame's work (see the top of this file).
  Status prepare_render(render::Device& device) override;
  const Status& last_status() const { return last_status_; }
  // Every enabled light of the scene (tree order) with why it reaches `receiver` in the next frame
  // or is left out: the receiver's own choice (LightChooser::explain), the shadow ids and the one
  // sprite-light texture, as prepare_render() decides them. Changes nothing.
  std::vector<LightExplanation> explain(LightReceiver& receiver);

  static void register_class(engine::ClassRegistry& classes);

 private:
  // Stored; ambient colour lives in settings_.
  bool enable_shadow_ = false;
  engine::Component* dynamic_shadow_map_camera_ = nullptr;
  engine::AssetRef light_receiver_effect_;

  LightingSettings settings_;
  bool shadow_map_every_frame_ = false;
  std::shared_ptr<const render::Effect> effect_;
  Status last_status_;
  // The receiver effect (or the damaged asset) last checked against a device, and why it cannot be
  // used ("" when it can).
  std::shared_ptr<const void> checked_;
  std::uint64_t checked_device_ = 0;
  std::string unusable_;
  // The receiver effect, when it can be used on `device`; null otherwise (told once).
  std::shared_ptr<const render::Effect> usable_receiver_effect(render::Device& device);

  // Scratch of prepare_render(), kept between frames.
  std::vector<ShadowCaster> casters_;
  std::vector<std::vector<glm::vec2>> outlines_;
  bool reported_unlit_ = false;
};

}  // namespace orvanta::lighting
