/*
 * Resolves the receiver's normal map, prints its dropped-light messages and undoes its hold on the
 * renderer. The instances that on_disable clears come in through the header's accessors; an empty
 * instance_ means there is nothing to undo.
 */
#include "assets/Orvanta/light_receiver.h"

#include "engine/core/class_registry.h"
#include "engine/core/console.h"
#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/render/material.h"
#include "engine/renderers/renderer_2d.h"

namespace orvanta::lighting {

render::TextureHandle LightReceiver::normal_map_texture() const {
  if (const auto* texture = normal_map_.as<loader::TextureAsset>()) return texture->handle();
  if (const auto* frame = normal_map_.as<loader::SpriteFrameAsset>()) return frame->texture().handle();
  return {};
}

void LightReceiver::report_drop(const std::string& message) const {
  engine::console_warn((has_node() ? node().path() + ": " : std::string()) + message);
}

void LightReceiver::report_sprite_texture_conflict(std::size_t count) {
  // on_disable leaves this flag set, so a receiver switched off and on again does not repeat the
  // message.
  if (texture_conflict_reported_) return;
  texture_conflict_reported_ = true;
  report_drop("sprite lights dropped: " + std::to_string(count) +
              " take their frames from another texture than the receiver's first sprite light");
}

void LightReceiver::on_disable() {
  // A disabled receiver draws with its renderer's own material again.
  if (!instance_) return;
  // The renderer is changed only while it still holds this receiver's instance; a material set on
  // it since then stays. The comparison needs instance_, so the reset comes after it.
  if (auto* renderer = node().get_component<engine::Renderer2D>();
      renderer && renderer->material_instance() == instance_.get()) {
    renderer->set_material_instance(nullptr);
    renderer->set_material_pieces({});
  }
  instance_.reset();
  piece_instances_.clear();
  write_state_.reset();
}

void LightReceiver::register_class(engine::ClassRegistry& classes) {
  classes.define<LightReceiver>(kLightReceiverClassId)
      .field("_normalMapOnOff", &LightReceiver::normal_map_on_off_)
      .field("_receiveLayer", &LightReceiver::receive_layer_)
      .field("_normalMap", &LightReceiver::normal_map_, engine::AssetType{"cc.Texture2D"});
}

}  // namespace orvanta::lighting
