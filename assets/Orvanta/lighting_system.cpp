#include "assets/Orvanta/lighting_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec4.hpp>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/shadow_camera_link.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/render/frame_profile.h"
#include "assets/Orvanta/tiled_layer_receiver.h"
#include "engine/core/class_registry.h"
#include "engine/core/console.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/assets.h"
#include "engine/render/material.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/renderer_2d.h"
#include "engine/renderers/sprite.h"
#include "engine/renderers/tiled_layer.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {

Status write_receiver_material(render::MaterialInstance& m, const LightUniformsBlock& u,
                                       const LightParametricBlock& p, const ParamsBlock& params,
                                       const ReceiverTextures& textures) {
  // The structs are the blocks' std140 layouts (light_packing.h), so each block goes in whole.
  const Status steps[] = {
      m.set_block("LightUniforms", std::as_bytes(std::span(&u, 1))),
      m.set_block("LightParametric", std::as_bytes(std::span(&p, 1))),
      m.set_block("PARAMS", std::as_bytes(std::span(&params, 1))),
      m.set_texture("normalMap", textures.normal_map),
      m.set_texture("spriteLightTexture", textures.sprite_light),
      m.set_texture("shadowMap", textures.shadow_map),
  };
  for (const Status& s : steps)
    if (!s.ok()) return s;
  return {};
}

namespace {


// What one frame's update finds in the scene, in tree order.
struct SceneParts {
  std::vector<const LightSource*> lights;
  std::vector<LightReceiver*> receivers;
  std::vector<const LightObstacle*> obstacles;
};

void gather(engine::Node& node, SceneParts& parts) {
  if (!node.active_in_hierarchy()) return;
  for (engine::Component* c : node.components()) {
    if (!c->enabled_in_hierarchy()) continue;
    if (auto* light = dynamic_cast<const LightSource*>(c)) parts.lights.push_back(light);
    if (auto* receiver = dynamic_cast<LightReceiver*>(c)) parts.receivers.push_back(receiver);
    if (auto* obstacle = dynamic_cast<const LightObstacle*>(c)) parts.obstacles.push_back(obstacle);
  }
  for (engine::Node* child : node.children()) gather(*child, parts);
}

ShadowMapRenderer* find_shadow_map_renderer(engine::Node& node) {
  if (!node.active_in_hierarchy()) return nullptr;
  for (engine::Component* c : node.components())
    if (auto* map = dynamic_cast<ShadowMapRenderer*>(c); map && c->enabled_in_hierarchy()) return map;
  for (engine::Node* child : node.children())
    if (ShadowMapRenderer* map = find_shadow_map_renderer(*child)) return map;
  return nullptr;
}

// The world bounds of the local rectangle (x0, y0)–(x1, y1) through `m`.
WorldBounds transformed_bounds(const glm::mat4& m, float x0, float y0, float x1, float y1) {
  WorldBounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (glm::vec2 corner : {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x0, y1), glm::vec2(x1, y1)}) {
    const glm::vec4 w = m * glm::vec4(corner, 0, 1);
    b.min = glm::min(b.min, glm::vec2(w));
    b.max = glm::max(b.max, glm::vec2(w));
  }
  return b;
}

// The world bounds of the node's content rect (a point at its origin without a UITransform).
WorldBounds world_bounds(const engine::Node& node) {
  engine::Rect r{0, 0, 0, 0};
  if (const auto* t = node.get_component<engine::UITransform>()) r = t->local_rect();
  return transformed_bounds(node.world_matrix(), r.x, r.y, r.x + r.width, r.y + r.height);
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
// `dropped`, when given, learns which lights were taken out; a receiver, when given, is told.
render::TextureHandle keep_one_sprite_texture(std::span<const LightInput> lights,
                                              std::span<const render::TextureHandle> textures,
                                              std::vector<std::uint32_t>& chosen, LightReceiver* receiver,
                                              std::vector<std::uint32_t>* dropped_lights = nullptr) {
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
    if (dropped_lights) dropped_lights->push_back(i);
    return true;
  });
  if (dropped && receiver) receiver->report_sprite_texture_conflict(dropped);
  return bound;
}

// The per-frame snapshots of the lights, with their sprite textures. Point lights take the shadow
// ids 0, 1, 2 ... in tree order; while shadows are on, a point light beyond the 32 ids gives no
// light at all (it has no bit in the shadow map, and without one it would read as unshadowed
// where obstacles should block it), and the lighting system says so once.
struct LightSnapshots {
  std::vector<LightInput> inputs;
  std::vector<render::TextureHandle> sprite_textures;
  int point_lights = 0;
};

LightSnapshots snapshot_lights(std::span<const LightSource* const> sources, bool shadows) {
  LightSnapshots out;
  out.inputs.reserve(sources.size());
  out.sprite_textures.reserve(sources.size());
  for (const LightSource* source : sources) {
    if (source->kind() == LightKind::Sprite) {
      const SpriteFrameView frame = sprite_frame_of(*source);
      out.inputs.push_back(source->snapshot(0, frame.uv_origin, frame.uv_size));
      out.sprite_textures.push_back(frame.texture);
      continue;
    }
    LightInput l = source->snapshot(0);
    if (decode_kind_code(l.kind_code) == LightKind::Point) {
      const int id = out.point_lights++;
      if (id < kShadowLightIds) l.light_id = static_cast<std::uint32_t>(id);
      else if (shadows) l.kind_code = -1;  // decodes to no kind: no slot, no light
    }
    out.inputs.push_back(l);
    out.sprite_textures.push_back({});
  }
  return out;
}

// Leaves out of a material's program the code of the light kinds that none of lights[chosen] has
// (the effect's NO_POINT_LIGHTS and NO_OTHER_LIGHTS): what it leaves out would add nothing, yet a
// software rasteriser would run it once for every pixel.
Status set_light_kind_macros(render::MaterialInstance& m, std::span<const LightInput> lights,
                             std::span<const std::uint32_t> chosen) {
  bool point = false, other = false;
  for (std::uint32_t i : chosen)
    if (const std::optional<LightKind> kind = decode_kind_code(lights[i].kind_code))
      (*kind == LightKind::Point ? point : other) = true;
  if (Status s = m.set_macro("NO_POINT_LIGHTS", !point); !s.ok()) return s;
  return m.set_macro("NO_OTHER_LIGHTS", !other);
}

// Receivers drawn unlit: their renderers go back to the default sprite material.
void unlight(std::span<LightReceiver* const> receivers) {
  for (LightReceiver* receiver : receivers) {
    if (!receiver->instance()) continue;
    auto* renderer = receiver->node().get_component<engine::Renderer2D>();
    if (renderer && renderer->material_instance() == receiver->instance().get()) {
      renderer->set_material_instance(nullptr);
      renderer->set_material_pieces({});
    }
    receiver->set_instance(nullptr);
    receiver->piece_instances().clear();
  }
}

// The cut lines of a sprite receiver's pieces: every `size` local units from its content rect's
// bottom-left corner, inside the rect. None for other renderers or a rect within one piece.
void piece_cuts(const engine::Renderer2D& renderer, float size, engine::MaterialPieces& pieces, engine::Rect& rect) {
  pieces.x_cuts.clear();
  pieces.y_cuts.clear();
  const auto* t = renderer.node().get_component<engine::UITransform>();
  if (!(size > 0) || !t || !dynamic_cast<const engine::Sprite*>(&renderer)) return;
  rect = t->local_rect();
  // Few enough cuts that a huge sprite stays a modest number of draws.
  constexpr int kMaxCutsPerAxis = 63;
  for (int k = 1; k <= kMaxCutsPerAxis && rect.x + k * size < rect.x + rect.width; ++k)
    pieces.x_cuts.push_back(rect.x + k * size);
  for (int k = 1; k <= kMaxCutsPerAxis && rect.y + k * size < rect.y + rect.height; ++k)
    pieces.y_cuts.push_back(rect.y + k * size);
}

// The world bounds of a piece's local rect, widened so that rounding of the pixels' world
// positions never puts a pixel outside them.
WorldBounds piece_bounds(const glm::mat4& m, float x0, float y0, float x1, float y1) {
  WorldBounds b = transformed_bounds(m, x0, y0, x1, y1);
  const float margin = 1.0f + 1e-4f * std::max({std::abs(b.min.x), std::abs(b.min.y), std::abs(b.max.x), std::abs(b.max.y)});
  b.min -= glm::vec2(margin);
  b.max += glm::vec2(margin);
  return b;
}

// Draws a large sprite receiver in pieces (step 4 at the top of lighting_system.h), or whole.
Status update_pieces(LightReceiver& receiver, engine::Renderer2D& renderer, std::span<const LightInput> lights,
                     std::span<const std::uint32_t> chosen, const ParamsBlock& params,
                     const ReceiverTextures& textures, const std::shared_ptr<const render::Effect>& effect,
                     const LightingSettings& settings) {
  engine::MaterialPieces pieces;
  engine::Rect rect{0, 0, 0, 0};
  piece_cuts(renderer, settings.piece_size, pieces, rect);
  auto& instances = receiver.piece_instances();
  if (pieces.x_cuts.empty() && pieces.y_cuts.empty()) {
    instances.clear();
    if (!renderer.material_pieces().empty()) renderer.set_material_pieces({});
    return {};
  }
  const std::size_t cells = pieces.columns() * pieces.rows();
  if (instances.size() != cells || &instances.front()->effect() != effect.get()) {
    instances.clear();
    for (std::size_t i = 0; i < cells; ++i) instances.push_back(std::make_shared<render::MaterialInstance>(effect));
  }
  const glm::mat4& world = renderer.node().world_matrix();
  std::vector<std::uint32_t> subset;
  // Neighbouring pieces mostly hold the same lights (none, as a rule): each distinct list is
  // packed once.
  struct Packed {
    std::vector<std::uint32_t> subset;
    LightUniformsBlock uniforms;
    LightParametricBlock parametric;
    ParamsBlock params;
  };
  std::vector<std::unique_ptr<Packed>> packed;
  for (std::size_t row = 0; row < pieces.rows(); ++row) {
    const float y0 = row == 0 ? rect.y : pieces.y_cuts[row - 1];
    const float y1 = row == pieces.y_cuts.size() ? rect.y + rect.height : pieces.y_cuts[row];
    for (std::size_t col = 0; col < pieces.columns(); ++col) {
      const float x0 = col == 0 ? rect.x : pieces.x_cuts[col - 1];
      const float x1 = col == pieces.x_cuts.size() ? rect.x + rect.width : pieces.x_cuts[col];
      const WorldBounds bounds = piece_bounds(world, x0, y0, x1, y1);
      subset.clear();
      bool point_light = false;
      for (std::uint32_t i : chosen)
        if (light_reaches(lights[i], bounds)) {
          subset.push_back(i);
          point_light = point_light || decode_kind_code(lights[i].kind_code) == LightKind::Point;
        }
      auto found = std::find_if(packed.begin(), packed.end(), [&](const auto& p) { return p->subset == subset; });
      if (found == packed.end()) {
        auto p = std::make_unique<Packed>();
        p->subset = subset;
        p->params = params;
        pack_lights(lights, subset, p->uniforms, p->parametric, p->params, settings.limits.max_custom_polygons);
        found = packed.insert(packed.end(), std::move(p));
      }
      const Packed& pack = **found;
      ParamsBlock piece_params = pack.params;
      ReceiverTextures piece_textures = textures;
      // The shadow texel gates point lights only, and the normal only shades lights.
      if (!point_light) {
        piece_params.shadowOnOff = 0.0f;
        piece_textures.shadow_map = {};
      }
      if (subset.empty()) {
        piece_params.useNormalMap = 0.0f;
        piece_textures.normal_map = {};
      }
      const std::size_t cell = row * pieces.columns() + col;
      if (Status s = write_receiver_material(*instances[cell], pack.uniforms, pack.parametric, piece_params,
                                             piece_textures);
          !s.ok())
        return s;
      if (Status s = set_light_kind_macros(*instances[cell], lights, subset); !s.ok()) return s;
    }
  }
  pieces.cells = instances;
  renderer.set_material_pieces(std::move(pieces));
  return {};
}

Status update_receivers_from(std::span<LightReceiver* const> receivers, const LightSnapshots& snapshots,
                                     const std::shared_ptr<const render::Effect>& effect,
                                     const LightingSettings& settings, const ShadowInputs& shadow) {
  if (receivers.empty()) return {};
  if (!effect) return Error{ErrorCode::InvalidArgument, "LightingSystem: no light-receiver effect"};
  const std::vector<LightInput>& lights = snapshots.inputs;

  Status first;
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
    const render::TextureHandle sprite_texture =
        keep_one_sprite_texture(lights, snapshots.sprite_textures, chosen, receiver);
    ParamsBlock params;
    pack_lights(lights, chosen, uniforms, parametric, params, settings.limits.max_custom_polygons);
    const engine::Color a = settings.ambient_color;
    params.ambientColor = {a.r / 255.0f, a.g / 255.0f, a.b / 255.0f, a.a / 255.0f};
    params.ambientIntensity = settings.ambient_intensity;
    params.ambientOnOffResult = settings.ambient ? 1.0f : 0.0f;
    params.lightOnOff = settings.lighting ? 1.0f : 0.0f;
    params.shadowOnOff = shadow.on ? 1.0f : 0.0f;
    params.inEditMode = 0;
    params.shadowMaskOffset = shadow.mask_offset;
    params.shadowMaskArea = shadow.mask_area;
    const render::TextureHandle map = receiver->normal_map_texture();
    const bool use_map = use_normal_map(settings.normal_maps, receiver->normal_map_on_off(), static_cast<bool>(map));
    params.useNormalMap = use_map ? 1.0f : 0.0f;
    const ReceiverTextures textures{use_map ? map : render::TextureHandle{}, sprite_texture,
                                    shadow.on ? shadow.map : render::TextureHandle{}};
    Status s = write_receiver_material(*receiver->instance(), uniforms, parametric, params, textures);
    if (s.ok()) s = set_light_kind_macros(*receiver->instance(), lights, chosen);
    if (s.ok()) s = update_pieces(*receiver, *renderer, lights, chosen, params, textures, effect, settings);
    if (auto* layer = dynamic_cast<engine::TiledLayer*>(renderer); layer && s.ok()) {
      // The layer's tilesets other than its normal map's are shaded flat (tiled_layer_receiver.h).
      s = shade_other_tilesets_flat(*layer, *receiver, use_map, effect, [&](render::MaterialInstance& flat) {
        ParamsBlock flat_params = params;
        flat_params.useNormalMap = 0.0f;
        Status written = write_receiver_material(flat, uniforms, parametric, flat_params,
                                                 {{}, sprite_texture, shadow.on ? shadow.map : render::TextureHandle{}});
        return written.ok() ? set_light_kind_macros(flat, lights, chosen) : written;
      });
    }
    if (!s.ok() && first.ok())
      first = Error{s.code(), receiver->node().path() + ": LightReceiver: " + s.message()};
  }
  return first;
}

}  // namespace

ShadowInputs shadow_mapping(glm::vec2 camera, float half_height, float aspect, render::TextureHandle map) {
  ShadowInputs s;
  s.on = true;
  s.map = map;
  const float half_width = half_height * aspect;
  // uv = (p − offset.xy) × offset.zw ÷ area.zw: offset.zw = 1, area.zw = the world size covered.
  s.mask_offset = {camera.x - half_width, camera.y - half_height, 1.0f, 1.0f};
  s.mask_area = {0.0f, 0.0f, 2.0f * half_width, 2.0f * half_height};
  return s;
}

Status update_receivers(engine::Node& root, const std::shared_ptr<const render::Effect>& effect,
                                const LightingSettings& settings) {
  SceneParts parts;
  gather(root, parts);
  return update_receivers_from(parts.receivers, snapshot_lights(parts.lights, false), effect, settings, {});
}

std::shared_ptr<const render::Effect> LightingSystem::receiver_effect() const {
  if (effect_) return effect_;
  if (const auto* asset = light_receiver_effect_.as<loader::EffectAsset>()) return asset->effect();
  return nullptr;
}

std::shared_ptr<const render::Effect> LightingSystem::usable_receiver_effect(render::Device& device) {
  std::shared_ptr<const render::Effect> effect = receiver_effect();
  std::shared_ptr<const void> checked = effect;
  const auto* damaged = effect ? nullptr : light_receiver_effect_.as<loader::EffectAsset>();
  if (damaged) checked = light_receiver_effect_.asset;
  if (!checked) {  // no effect at all: update_receivers_from says so
    checked_.reset();
    unusable_.clear();
    return nullptr;
  }
  if (checked != checked_ || device.serial() != checked_device_) {
    checked_ = checked;
    checked_device_ = device.serial();
    unusable_.clear();
    if (damaged) {
      unusable_ = damaged->error();
    } else {
      // Every pass as a receiver's instance draws it: the technique and macros of a fresh one.
      const render::MaterialInstance fresh(effect);
      for (int pass = 0; pass < fresh.pass_count() && unusable_.empty(); ++pass)
        if (auto program = effect->program(device, fresh.technique(), pass, fresh.macros(pass)); !program)
          unusable_ = program.message();
    }
    if (!unusable_.empty())
      engine::console_error("LightingSystem: the light-receiver effect cannot be used, so the receivers are drawn "
                            "unlit: " + unusable_);
  }
  return unusable_.empty() ? effect : nullptr;
}

Status LightingSystem::update_now() {
  engine::Scene* scene = has_node() ? node().scene() : nullptr;
  if (!scene) return {};
  last_status_ = update_receivers(scene->root(), receiver_effect(), settings_);
  return last_status_;
}

Status LightingSystem::prepare_render(render::Device& device) {
  engine::Scene* scene = has_node() ? node().scene() : nullptr;
  if (!scene) return {};
  const render::FrameProfile::Scope measured(render::CpuPart::LightingUpdate);
  SceneParts parts;
  gather(scene->root(), parts);
  ShadowMapRenderer* map = find_shadow_map_renderer(scene->root());
  auto* camera = dynamic_cast<engine::Camera*>(dynamic_shadow_map_camera_);
  const bool shadows = enable_shadow_ && map && camera;
  Status first;
  const auto note = [&first](Status s) {
    if (!s.ok() && first.ok()) first = std::move(s);
  };

  const LightSnapshots snapshots = snapshot_lights(parts.lights, shadows);
  ShadowInputs shadow;
  if (map && camera) {
    // The shadow camera always draws into the map, never into the window; while shadows are off
    // it only clears the map.
    // The map matches what the game camera draws into (the window, as a rule), texel for pixel.
    engine::Camera* game = nullptr;
    if (camera->has_node())
      if (auto* link = camera->node().get_component<ShadowCameraLink>()) {
        link->follow();
        game = link->game_camera();
      }
    const auto [width, height] = device.target_size(game ? game->target() : render::RenderTargetHandle{});
    note(map->prepare_map(device, width, height));
    if (map->map_target()) camera->set_target(map->map_target());
    map->clear_meshes();
    if (shadows && map->map_target() && camera->has_node()) {
      const render::FrameProfile::Scope measured_meshes(render::CpuPart::ShadowMeshes);
      casters_.clear();
      for (const LightInput& l : snapshots.inputs)
        if (decode_kind_code(l.kind_code) == LightKind::Point && l.light_id < static_cast<std::uint32_t>(kShadowLightIds))
          casters_.push_back({static_cast<int>(l.light_id), l.position, l.outer_radius});
      outlines_.resize(parts.obstacles.size());
      for (std::size_t i = 0; i < parts.obstacles.size(); ++i) parts.obstacles[i]->world_outline(outlines_[i]);
      note(map->update_meshes(casters_, outlines_));
      const auto [map_w, map_h] = map->map_size();
      const glm::vec3 c = camera->node().world_position();
      shadow = shadow_mapping({c.x, c.y}, camera->ortho_height(), static_cast<float>(map_w) / static_cast<float>(map_h),
                              map->map_texture());
      if (snapshots.point_lights > kShadowLightIds && !reported_unlit_) {
        reported_unlit_ = true;
        engine::console_warn("LightingSystem: " + std::to_string(snapshots.point_lights) +
                             " point lights, but the shadow map holds 32: the lights after the 32nd give no light "
                             "while shadows are on");
      }
    }
  }
  const std::shared_ptr<const render::Effect> effect = usable_receiver_effect(device);
  if (!effect && !unusable_.empty())
    unlight(parts.receivers);
  else
    note(update_receivers_from(parts.receivers, snapshots, effect, settings_, shadow));
  last_status_ = first;
  return first;
}

std::vector<LightExplanation> LightingSystem::explain(LightReceiver& receiver) {
  engine::Scene* scene = has_node() ? node().scene() : nullptr;
  if (!scene) return {};
  SceneParts parts;
  gather(scene->root(), parts);
  // The same inputs as prepare_render() gives the receivers.
  const bool shadows = enable_shadow_ && find_shadow_map_renderer(scene->root()) &&
                       dynamic_cast<engine::Camera*>(dynamic_shadow_map_camera_);
  const LightSnapshots snapshots = snapshot_lights(parts.lights, shadows);
  std::vector<std::uint32_t> chosen, other_texture;
  std::vector<LightVerdict> verdicts;
  receiver.chooser().explain(snapshots.inputs, {receiver.receive_layer(), world_bounds(receiver.node())},
                             settings_.limits, chosen, verdicts);
  keep_one_sprite_texture(snapshots.inputs, snapshots.sprite_textures, chosen, nullptr, &other_texture);
  for (std::uint32_t i : other_texture) verdicts[i] = LightVerdict::OtherSpriteTexture;
  std::vector<LightExplanation> out;
  out.reserve(parts.lights.size());
  for (std::size_t i = 0; i < parts.lights.size(); ++i) {
    LightVerdict v = verdicts[i];
    // A point light without a shadow bit was made to give nothing, so the selection saw it as
    // reaching nowhere.
    if (v == LightVerdict::OutOfReach && parts.lights[i]->kind() == LightKind::Point &&
        !decode_kind_code(snapshots.inputs[i].kind_code))
      v = LightVerdict::NoShadowBit;
    out.push_back({parts.lights[i], v});
  }
  return out;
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
