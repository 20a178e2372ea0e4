// LightReceiver: marks the 2D renderer on its node as lit. The lighting system (lighting_system.h)
// gives that renderer its own instance of the receiver effect and fills it every frame with the
// lights whose _lightToLayers shares a bit with this receiver's _receiveLayer.
//
// Stored fields, in order: _normalMapOnOff (false), _receiveLayer (1), _normalMap (a texture,
// none). The receive layer 1 shares bit 0 with the lights' default _lightToLayers (1) and with
// the masks 3 and 5, so a receiver that stores no layer is lit by every light that stores none.
// The class id is provisional until the stored scene's id is known.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "assets/Orvanta/light_selection.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/render/device.h"

namespace orvanta::engine {
class ClassRegistry;
class Renderer2D;
}  // namespace orvanta::engine
namespace orvanta::render {
class MaterialInstance;
}

namespace orvanta::lighting {

inline constexpr const char* kLightReceiverClassId = "LightReceiver";

struct ReceiverWriteState;  // lighting_system.cpp

// useNormalMap: only with the global switch on, the receiver's flag on and a map set.
constexpr bool use_normal_map(bool normal_map_switch, bool normal_map_on_off, bool has_normal_map) {
  return normal_map_switch && normal_map_on_off && has_normal_map;
}

class LightReceiver : public engine::Component {
 public:
  bool normal_map_on_off() const { return normal_map_on_off_; }
  void set_normal_map_on_off(bool on) { normal_map_on_off_ = on; }
  std::uint32_t receive_layer() const { return receive_layer_; }
  void set_receive_layer(std::uint32_t mask) { receive_layer_ = mask; }
  const engine::AssetRef& normal_map() const { return normal_map_; }
  void set_normal_map(engine::AssetRef map) { normal_map_ = std::move(map); }
  // The normal map's GPU texture: a resolved cc.Texture2D (or the texture of a sprite frame);
  // null when there is none.
  render::TextureHandle normal_map_texture() const;

  // --- run time, owned by the lighting system ---
  LightChooser& chooser() { return chooser_; }
  // Says once on the console that `count` chosen sprite lights were left out because their
  // frames lie in another texture than the one this receiver binds.
  void report_sprite_texture_conflict(std::size_t count);
  // The receiver-effect instance given to this node's renderer, or nullptr before the first frame.
  const std::shared_ptr<render::MaterialInstance>& instance() const { return instance_; }
  void set_instance(std::shared_ptr<render::MaterialInstance> instance) { instance_ = std::move(instance); }
  // The instances of the pieces a large receiver is drawn in (lighting_system.h), one per cell;
  // cells with the same lights share one. Empty while it is drawn whole.
  std::vector<std::shared_ptr<render::MaterialInstance>>& piece_instances() { return piece_instances_; }
  // What the lighting system last wrote this receiver's instances from (its own record), so that
  // a frame whose inputs are the same writes nothing; null until then, or to write them again.
  std::shared_ptr<ReceiverWriteState>& write_state() { return write_state_; }

  static void register_class(engine::ClassRegistry& classes);

 protected:
  void on_disable() override;

 private:
  void report_drop(const std::string& message) const;

  bool normal_map_on_off_ = false;
  std::uint32_t receive_layer_ = 1;
  engine::AssetRef normal_map_;

  // Drops are told once on the console, with the receiver's node path.
  LightChooser chooser_{[this](const DropReport& report) { report_drop(report.message); }};
  bool texture_conflict_reported_ = false;
  std::shared_ptr<render::MaterialInstance> instance_;
  std::vector<std::shared_ptr<render::MaterialInstance>> piece_instances_;
  std::shared_ptr<ReceiverWriteState> write_state_;
};

}  // namespace orvanta::lighting
