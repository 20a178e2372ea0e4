#include "assets/Orvanta/lighting_system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec4.hpp>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/assets.h"
#include "engine/render/material.h"
#include "engine/renderers/renderer_2d.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {
namespace {

void gather(engine::Node& node, std::vector<const LightSource*>& lights, std::vector<LightReceiver*>& receivers) {
  if (!node.active_in_hierarchy()) return;
  for (engine::Component* c : node.components()) {
    if (!c->enabled_in_hierarchy()) continue;
    if (auto* light = dynamic_cast<const LightSource*>(c)) lights.push_back(light);
    if (auto* receiver = dynamic_cast<LightReceiver*>(c)) receivers.push_back(receiver);
  }
  for (engine::Node* child : node.children()) gather(*child, lights, receivers);
}

// The world bounds of the node's content rect (a point at its origin without a UITransform).
WorldBounds world_bounds(const engine::Node& node) {
  engine::Rect r{0, 0, 0, 0};
  if (const auto* t = node.get_component<engine::UITransform>()) r = t->local_rect();
  const glm::mat4& m = node.world_matrix();
  WorldBounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (glm::vec2 corner : {glm::vec2(r.x, r.y), glm::vec2(r.x + r.width, r.y), glm::vec2(r.x, r.y + r.height),
                           glm::vec2(r.x + r.width, r.y + r.height)}) {
    const glm::vec4 w = m * glm::vec4(corner, 0, 1);
    b.min = glm::min(b.min, glm::vec2(w));
    b.max = glm::max(b.max, glm::vec2(w));
  }
  return b;
}

template <std::size_t N>
render::Status write_array(render::MaterialInstance& m, const char* name, const Vec4f (&values)[N]) {
  std::array<glm::vec4, N> v;
  for (std::size_t i = 0; i < N; ++i) v[i] = {values[i].x, values[i].y, values[i].z, values[i].w};
  return m.set_vec4_array(name, v);
}

glm::vec4 to_vec4(const Vec4f& v) { return {v.x, v.y, v.z, v.w}; }

// Writes the packed blocks and PARAMS by member name; stops at the first error.
render::Status write_blocks(render::MaterialInstance& m, const LightUniformsBlock& u, const LightParametricBlock& p,
                            const ParamsBlock& params, render::TextureHandle normal_map,
                            render::TextureHandle sprite_light_texture) {
  const render::Status steps[] = {
      write_array(m, "lightPositionsArr", u.lightPositionsArr),
      write_array(m, "lightColorsArr", u.lightColorsArr),
      write_array(m, "lightParamsArr", u.lightParamsArr),
      write_array(m, "customTextureIndexArr", u.customTextureIndexArr),
      write_array(m, "lightExtraDataArr", p.lightExtraDataArr),
      write_array(m, "lightExtraDataArr2", p.lightExtraDataArr2),
      write_array(m, "customArr", p.customArr),
      m.set_vec4("shadowMaskArea", to_vec4(params.shadowMaskArea)),
      m.set_vec4("shadowMaskOffset", to_vec4(params.shadowMaskOffset)),
      m.set_vec4("ambientColor", to_vec4(params.ambientColor)),
      m.set_float("ambientIntensity", params.ambientIntensity),
      m.set_float("ambientOnOffResult", params.ambientOnOffResult),
      m.set_float("useNormalMap", params.useNormalMap),
      m.set_float("lightCount", params.lightCount),
      m.set_float("lightOnOff", params.lightOnOff),
      m.set_float("shadowOnOff", params.shadowOnOff),
      m.set_float("inEditMode", params.inEditMode),
      m.set_float("customPolygonCount", params.customPolygonCount),
      m.set_texture("normalMap", normal_map),
      m.set_texture("spriteLightTexture", sprite_light_texture),
  };
  for (const render::Status& s : steps)
    if (!s.ok()) return s;
  return {};
}

// A sprite light's frame: where it lies in its texture, and that texture. A sprite light without
// a frame shows the whole of the effect's default texture (white): its rectangle lights evenly.
struct SpriteFrameView {
  glm::vec2 uv_origin{0, 0}, uv_size{1, 1};
  render::TextureHandle texture;
};

SpriteFrameView sprite_frame_of(const LightSource& light) {
  SpriteFrameView v;
  if (const auto* frame = light.light_sprite_frame().as<loader::SpriteFrameAsset>()) {
    v.uv_origin = frame->uv_min();
    v.uv_size = frame->uv_max() - frame->uv_min();
    v.texture = frame->texture().handle();
  }
  return v;
}

// One receiver binds one sprite-light texture: that of the first chosen sprite light. Chosen
// sprite lights whose frame lies in another texture are taken out (and the receiver says so once).
render::TextureHandle keep_one_sprite_texture(std::span<const LightInput> lights,
                                              std::span<const render::TextureHandle> textures,
                                              std::vector<std::uint32_t>& chosen, LightReceiver& receiver) {
  render::TextureHandle bound;
  bool have = false;
  std::size_t dropped = 0;
  std::erase_if(chosen, [&](std::uint32_t i) {
    if (decode_kind_code(lights[i].kind_code) != LightKind::Sprite) return false;
    if (!have) {
      have = true;
      bound = textures[i];
      return false;
    }
    if (textures[i] == bound) return false;
    ++dropped;
    return true;
  });
  if (dropped) receiver.report_sprite_texture_conflict(dropped);
  return bound;
}

}  // namespace

render::Status update_receivers(engine::Node& root, const std::shared_ptr<const render::Effect>& effect,
                                const LightingSettings& settings) {
  std::vector<const LightSource*> sources;
  std::vector<LightReceiver*> receivers;
  gather(root, sources, receivers);
  if (receivers.empty()) return {};
  if (!effect) return render::Error{render::ErrorCode::InvalidArgument, "LightingSystem: no light-receiver effect"};

  std::vector<LightInput> lights;
  std::vector<render::TextureHandle> sprite_textures;
  lights.reserve(sources.size());
  sprite_textures.reserve(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::uint32_t id = i < 32 ? static_cast<std::uint32_t>(i) : 0;
    if (sources[i]->kind() == LightKind::Sprite) {
      const SpriteFrameView frame = sprite_frame_of(*sources[i]);
      lights.push_back(sources[i]->snapshot(id, frame.uv_origin, frame.uv_size));
      sprite_textures.push_back(frame.texture);
    } else {
      lights.push_back(sources[i]->snapshot(id));
      sprite_textures.push_back({});
    }
  }

  render::Status first;
  std::vector<std::uint32_t> chosen;
  LightUniformsBlock uniforms;
  LightParametricBlock parametric;
  for (LightReceiver* receiver : receivers) {
    auto* renderer = receiver->node().get_component<engine::Renderer2D>();
    if (!renderer) continue;
    if (!receiver->instance() || &receiver->instance()->effect() != effect.get())
      receiver->set_instance(std::make_shared<render::MaterialInstance>(effect));
    if (renderer->material_instance() != receiver->instance().get())
      renderer->set_material_instance(receiver->instance());

    receiver->chooser().choose(lights, {receiver->receive_layer(), world_bounds(receiver->node())}, settings.limits,
                               chosen);
    const render::TextureHandle sprite_texture = keep_one_sprite_texture(lights, sprite_textures, chosen, *receiver);
    ParamsBlock params;
    pack_lights(lights, chosen, uniforms, parametric, params, settings.limits.max_custom_polygons);
    const engine::Color a = settings.ambient_color;
    params.ambientColor = {a.r / 255.0f, a.g / 255.0f, a.b / 255.0f, a.a / 255.0f};
    params.ambientIntensity = settings.ambient_intensity;
    params.ambientOnOffResult = settings.ambient ? 1.0f : 0.0f;
    params.lightOnOff = settings.lighting ? 1.0f : 0.0f;
    params.shadowOnOff = 0;
    params.inEditMode = 0;
    const render::TextureHandle map = receiver->normal_map_texture();
    const bool use_map = use_normal_map(settings.normal_maps, receiver->normal_map_on_off(), static_cast<bool>(map));
    params.useNormalMap = use_map ? 1.0f : 0.0f;
    render::Status s = write_blocks(*receiver->instance(), uniforms, parametric, params,
                                    use_map ? map : render::TextureHandle{}, sprite_texture);
    if (!s.ok() && first.ok())
      first = render::Error{s.error().code, receiver->node().path() + ": LightReceiver: " + s.message()};
  }
  return first;
}

std::shared_ptr<const render::Effect> LightingSystem::receiver_effect() const {
  if (effect_) return effect_;
  if (const auto* asset = light_receiver_effect_.as<loader::EffectAsset>()) return asset->effect();
  return nullptr;
}

render::Status LightingSystem::update_now() {
  engine::Scene* scene = has_node() ? node().scene() : nullptr;
  if (!scene) return {};
  last_status_ = update_receivers(scene->root(), receiver_effect(), settings_);
  return last_status_;
}

void LightingSystem::on_enable() {
  engine::Scene* scene = node().scene();
  director_ = scene ? scene->director() : nullptr;
  if (!director_) return;
  step_ = director_->add_step(engine::FrameStage::Prepare, [this](engine::Director&, float) { (void)update_now(); });
}

void LightingSystem::on_disable() {
  if (director_ && step_) director_->remove_step(step_);
  director_ = nullptr;
  step_ = 0;
}

void LightingSystem::register_class(engine::ClassRegistry& classes) {
  classes.define<LightingSystem>(kLightingSystemClassId)
      .field("_enableShadow", &LightingSystem::enable_shadow_)
      .property<engine::Color>(
          "_ambientColor", [](const LightingSystem& s) { return s.settings_.ambient_color; },
          [](LightingSystem& s, const engine::Color& c) { s.settings_.ambient_color = c; })
      .field("dynamicShadowMapCamera", &LightingSystem::dynamic_shadow_map_camera_,
             engine::ComponentClass{"cc.Camera"})
      .field("lightReceiverEffect", &LightingSystem::light_receiver_effect_, engine::AssetType{"cc.EffectAsset"});
}

}  // namespace orvanta::lighting
