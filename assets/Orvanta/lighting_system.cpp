#include "assets/Orvanta/lighting_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/piece_cutting.h"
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

// What the light-budget view asks of a receiver's programs (light_budget.h): the view, and the
// stripes of a receiver whose chooser met a limit. Both off while the view is.
struct BudgetMacros {
  bool view = false;
  bool over_limit = false;
  bool operator==(const BudgetMacros&) const = default;
};

// What a receiver's instances were last written from. While a frame's inputs equal these, the
// instances (its own and its pieces') already hold that frame's values: beyond choosing the
// lights, nothing is packed or written.
struct ReceiverWriteState {
  std::uint64_t instance = 0;      // the id of the receiver's instance
  std::vector<LightInput> lights;  // the chosen lights, in slot order
  ParamsBlock params;              // all but what packing sets
  ReceiverTextures textures;
  glm::mat4 world{1.0f};
  engine::Rect rect{0, 0, 0, 0};   // the content rect
  engine::Rect extent{0, 0, 0, 0}; // what the pieces cover: the rect, and a tile layer's tiles
  float piece_size = 0;
  PieceCuts cuts;                  // where the pieces are cut
  int max_custom_polygons = 0;
  BudgetMacros budget;
  std::size_t cells = 0;           // the pieces given to the renderer
  // The world bounds of each piece; they hold while world, rect, extent, piece size and cuts do.
  std::vector<WorldBounds> piece_bounds;
  // The pieces' distinct instances, in the order of their first cells; which of them each cell
  // draws with, and the lights of each as bits over `lights`.
  std::vector<std::shared_ptr<render::MaterialInstance>> piece_pool;
  std::vector<std::uint16_t> piece_of_cell;
  std::vector<std::uint32_t> piece_masks;
  // What the k-th of them was last written from.
  struct PieceWrite {
    std::vector<LightInput> lights;
    ParamsBlock params;
    ReceiverTextures textures;
    bool same(std::span<const LightInput> all, std::span<const std::uint32_t> subset, const ParamsBlock& p,
              const ReceiverTextures& t) const {
      if (lights.size() != subset.size() || std::memcmp(&params, &p, sizeof(ParamsBlock)) != 0 || !(textures == t))
        return false;
      for (std::size_t i = 0; i < subset.size(); ++i)
        if (!(lights[i] == all[subset[i]])) return false;
      return true;
    }
  };
  std::vector<PieceWrite> piece_writes;

  bool same_place(const ReceiverWriteState& o) const {
    return world == o.world && rect == o.rect && extent == o.extent && piece_size == o.piece_size && cuts == o.cuts;
  }

  bool same_inputs(const ReceiverWriteState& o) const {
    return instance == o.instance && lights == o.lights &&
           std::memcmp(&params, &o.params, sizeof(ParamsBlock)) == 0 && textures == o.textures && world == o.world &&
           rect == o.rect && piece_size == o.piece_size && max_custom_polygons == o.max_custom_polygons &&
           budget == o.budget;
  }
};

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
    // Soft edges belong to shadows: without them a light's size changes nothing, and its
    // receivers keep the program without the soft-shadow code.
    if (!shadows) l.source_radius = 0;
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

// Leaves out of a material's program the code that changes nothing of its pixels: that of the
// light kinds none of lights[chosen] has (the effect's NO_POINT_LIGHTS and NO_OTHER_LIGHTS), the
// point lights' angle code when each of them lights its full circle (FULL_CIRCLE_POINT_LIGHTS)
// and their turn when none is turned (UNTURNED_POINT_LIGHTS), and the normal map's read without
// one (NO_NORMAL_MAP, for useNormalMap 0). A software rasteriser would run it for every pixel.
// The soft-shadow code (SOFT_SHADOWS) goes in only where a point light has a size. And the
// light-budget view's two macros.
Status set_program_macros(render::MaterialInstance& m, std::span<const LightInput> lights,
                          std::span<const std::uint32_t> chosen, bool normal_map, BudgetMacros budget) {
  bool point = false, other = false, full_circles = true, unturned = true, soft = false;
  for (std::uint32_t i : chosen)
    if (const std::optional<LightKind> kind = decode_kind_code(lights[i].kind_code)) {
      (*kind == LightKind::Point ? point : other) = true;
      if (*kind != LightKind::Point) continue;
      full_circles = full_circles && shades_as_full_circle(lights[i]);
      unturned = unturned && packs_unturned(lights[i]);
      soft = soft || soft_source_radius(lights[i]) > 0.0f;
    }
  const std::pair<const char*, bool> macros[] = {
      {"NO_POINT_LIGHTS", !point},
      {"NO_OTHER_LIGHTS", !other},
      {"FULL_CIRCLE_POINT_LIGHTS", point && full_circles},
      {"UNTURNED_POINT_LIGHTS", point && unturned},
      {"NO_NORMAL_MAP", !normal_map},
      {"LIGHT_BUDGET_VIEW", budget.view},
      {"LIGHT_BUDGET_OVER_LIMIT", budget.over_limit},
      {"SOFT_SHADOWS", soft},
  };
  for (const auto& [name, on] : macros)
    if (Status s = m.set_macro(name, on); !s.ok()) return s;
  return {};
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

// Whether a renderer is one that is drawn in pieces (a sprite or tile layer with a content rect,
// pieces of a positive size), with its content rect and `extent`: what the renderer draws over,
// the rect and for a tile layer its tiles too (tiles larger than the map's grid reach past the
// rect); the outer pieces run on to its sides.
bool piece_extent(engine::Renderer2D& renderer, float size, engine::Rect& rect, engine::Rect& extent) {
  const auto* t = renderer.node().get_component<engine::UITransform>();
  auto* layer = dynamic_cast<engine::TiledLayer*>(&renderer);
  if (!(size > 0) || !t || !(dynamic_cast<const engine::Sprite*>(&renderer) || layer)) return false;
  rect = t->local_rect();
  extent = rect;
  if (const std::optional<engine::Rect> tiles = layer ? layer->tile_extent() : std::nullopt) {
    const float x0 = std::min(rect.x, tiles->x), y0 = std::min(rect.y, tiles->y);
    const float x1 = std::max(rect.x + rect.width, tiles->x + tiles->width);
    const float y1 = std::max(rect.y + rect.height, tiles->y + tiles->height);
    extent = engine::Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return true;
}

// Draws a large sprite receiver in pieces (step 4 at the top of lighting_system.h), or whole.
// Pieces that hold the same lights share one instance, so that the render pipeline draws them as
// one; a light list keeps the instance of the last update that held the same lights (by their
// bits over the chosen lights), and an instance whose lights and values are those it was last
// written from (`previous`, whose records it takes over) is not packed or written again: a
// moving light costs only the lists it is in.
Status update_pieces(LightReceiver& receiver, engine::Renderer2D& renderer, std::span<const LightInput> lights,
                     std::span<const std::uint32_t> chosen, const ParamsBlock& params,
                     const ReceiverTextures& textures, const std::shared_ptr<const render::Effect>& effect,
                     const LightingSettings& settings, ReceiverWriteState* previous, ReceiverWriteState& now) {
  auto& cells = receiver.piece_instances();
  now.piece_bounds.clear();
  now.piece_writes.clear();
  now.piece_pool.clear();
  now.piece_of_cell.clear();
  now.piece_masks.clear();
  now.cuts = {};
  // The reach of each chosen light (at most kMaxLights of them), in the same order.
  static_assert(kMaxLights <= 32);
  const std::size_t count = std::min<std::size_t>(chosen.size(), 32);
  const std::uint32_t all = count == 32 ? ~0u : (1u << count) - 1;
  std::array<PieceLight, 32> reaches{};
  for (std::size_t j = 0; j < count; ++j) reaches[j] = piece_light(lights[chosen[j]]);
  engine::Rect rect{0, 0, 0, 0};
  const glm::mat4& world = renderer.node().world_matrix();
  float margin = 0;
  if (piece_extent(renderer, settings.piece_size, rect, now.extent)) {
    margin = piece_margin(world, now.extent);
    cut_pieces(rect, settings.piece_size, world, std::span(reaches.data(), count), margin, now.cuts);
  }
  if (now.cuts.x_cuts.empty() && now.cuts.y_cuts.empty()) {
    cells.clear();
    if (!renderer.material_pieces().empty()) renderer.set_material_pieces({});
    return {};
  }
  engine::MaterialPieces pieces;
  pieces.x_cuts = now.cuts.x_cuts;
  pieces.y_cuts = now.cuts.y_cuts;
  pieces.join = now.cuts.join;
  // The last update's instances, each once, in cell order.
  std::vector<std::shared_ptr<render::MaterialInstance>> pool;
  if (previous) {
    pool = std::move(previous->piece_pool);
  } else {
    for (const auto& instance : cells)
      if (&instance->effect() == effect.get() && std::find(pool.begin(), pool.end(), instance) == pool.end())
        pool.push_back(instance);
  }
  const std::size_t cell_count = pieces.columns() * pieces.rows();
  const bool same_place = previous && previous->same_place(now) && previous->piece_bounds.size() == cell_count &&
                          previous->piece_of_cell.size() == cell_count;
  if (same_place)
    now.piece_bounds = std::move(previous->piece_bounds);
  else
    cell_bounds(now.cuts, now.extent, world, margin, now.piece_bounds);
  // The bits to find again: all of them, or, in place and with the same lights chosen, those of
  // the lights that moved or changed their reach.
  std::uint32_t moved = all;
  if (same_place && previous->lights.size() == count) {
    for (std::size_t j = 0; j < count; ++j) {
      const LightInput& was = previous->lights[j];
      const LightInput& is = lights[chosen[j]];
      if (was.key != is.key) {
        moved = all;
        break;
      }
      if (was.position == is.position && piece_light(was) == reaches[j]) moved &= ~(1u << j);
    }
  }
  // Each cell's lights as bits over `chosen`.
  std::vector<std::uint32_t> cell_masks(cell_count, 0);
  if (same_place && moved != all)
    for (std::size_t cell = 0; cell < cell_count; ++cell)
      cell_masks[cell] = previous->piece_masks[previous->piece_of_cell[cell]] & ~moved;
  add_piece_lights(now.cuts, now.piece_bounds, std::span(reaches.data(), count), moved, world, margin, cell_masks);
  // The distinct lists, in first-cell order, and which of them each cell draws with.
  std::vector<std::uint32_t>& masks = now.piece_masks;
  std::size_t k = 0;
  for (std::size_t cell = 0; cell < cell_count; ++cell) {
    const std::uint32_t mask = cell_masks[cell];
    // Neighbours mostly hold the same lights.
    if (k == masks.size() || masks[k] != mask) k = std::find(masks.begin(), masks.end(), mask) - masks.begin();
    if (k == masks.size()) masks.push_back(mask);
    now.piece_of_cell.push_back(static_cast<std::uint16_t>(k));
  }
  // Each list keeps the instance that held the same bits last time, so that a list whose lights
  // did not change is not written again even where the pieces were cut anew; the others take
  // the instances left over, in order, or new ones.
  std::vector<std::ptrdiff_t> was(masks.size(), -1);
  std::vector<bool> taken(pool.size(), false);
  if (previous && previous->piece_masks.size() == pool.size())
    for (std::size_t k = 0; k < masks.size(); ++k) {
      const auto it = std::find(previous->piece_masks.begin(), previous->piece_masks.end(), masks[k]);
      const std::size_t m = static_cast<std::size_t>(it - previous->piece_masks.begin());
      if (it != previous->piece_masks.end() && !taken[m]) taken[m] = true, was[k] = static_cast<std::ptrdiff_t>(m);
    }
  std::size_t spare = 0;
  for (std::size_t k = 0; k < masks.size(); ++k) {
    if (was[k] >= 0) continue;
    while (spare < pool.size() && taken[spare]) ++spare;
    if (spare < pool.size()) taken[spare] = true, was[k] = static_cast<std::ptrdiff_t>(spare);
  }
  std::vector<std::uint32_t> subset;
  LightUniformsBlock uniforms;
  LightParametricBlock parametric;
  for (std::size_t k = 0; k < masks.size(); ++k) {
    const std::uint32_t mask = masks[k];
    subset.clear();
    for (std::size_t j = 0; j < count; ++j)
      if (mask & (1u << j)) subset.push_back(chosen[j]);
    const auto m = static_cast<std::size_t>(was[k]);
    now.piece_pool.push_back(was[k] >= 0 ? std::move(pool[m]) : std::make_shared<render::MaterialInstance>(effect));
    render::MaterialInstance& instance = *now.piece_pool.back();
    // The shadow texel gates point lights only, and the normal only shades lights.
    const bool point_light = std::any_of(subset.begin(), subset.end(), [&](std::uint32_t i) {
      return decode_kind_code(lights[i].kind_code) == LightKind::Point;
    });
    ParamsBlock piece_params = params;
    ReceiverTextures piece_textures = textures;
    if (!point_light) {
      piece_params.shadowOnOff = 0.0f;
      piece_textures.shadow_map = {};
    }
    if (subset.empty()) {
      piece_params.useNormalMap = 0.0f;
      piece_textures.normal_map = {};
    }
    ReceiverWriteState::PieceWrite* last =
        previous && was[k] >= 0 && m < previous->piece_writes.size() ? &previous->piece_writes[m] : nullptr;
    if (last && last->same(lights, subset, piece_params, piece_textures)) {
      now.piece_writes.push_back(std::move(*last));
      continue;
    }
    ReceiverWriteState::PieceWrite& write = now.piece_writes.emplace_back();
    for (std::uint32_t i : subset) write.lights.push_back(lights[i]);
    write.params = piece_params;
    write.textures = piece_textures;
    pack_lights(lights, subset, uniforms, parametric, piece_params, settings.limits.max_custom_polygons);
    if (Status s = write_receiver_material(instance, uniforms, parametric, piece_params, piece_textures); !s.ok())
      return s;
    if (Status s = set_program_macros(instance, lights, subset, piece_params.useNormalMap != 0.0f, now.budget);
        !s.ok())
      return s;
  }
  // The cells keep their instances when each draws with the same one as before.
  bool same_order = true;
  for (std::size_t k = 0; k < was.size(); ++k) same_order = same_order && was[k] == static_cast<std::ptrdiff_t>(k);
  const bool same_cells = same_place && same_order && now.piece_of_cell == previous->piece_of_cell &&
                          now.piece_pool.size() <= pool.size() && cells.size() == cell_count &&
                          renderer.material_pieces().cells.size() == cell_count;
  if (same_cells) return {};
  cells.resize(cell_count);
  for (std::size_t cell = 0; cell < cell_count; ++cell) cells[cell] = now.piece_pool[now.piece_of_cell[cell]];
  pieces.cells = cells;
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
  ReceiverWriteState now;
  for (LightReceiver* receiver : receivers) {
    auto* renderer = receiver->node().get_component<engine::Renderer2D>();
    if (!renderer) continue;
    if (!receiver->instance() || &receiver->instance()->effect() != effect.get())
      receiver->set_instance(std::make_shared<render::MaterialInstance>(effect));
    const bool attached = renderer->material_instance() == receiver->instance().get();
    if (!attached) renderer->set_material_instance(receiver->instance());

    receiver->chooser().choose(lights, {receiver->receive_layer(), world_bounds(receiver->node())}, settings.limits,
                               chosen);
    const render::TextureHandle sprite_texture =
        keep_one_sprite_texture(lights, snapshots.sprite_textures, chosen, receiver);
    ParamsBlock& params = now.params;
    params = {};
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
    auto* layer = dynamic_cast<engine::TiledLayer*>(renderer);
    now.instance = receiver->instance()->id();
    now.lights.clear();
    for (std::uint32_t i : chosen) now.lights.push_back(lights[i]);
    now.textures = textures;
    now.world = receiver->node().world_matrix();
    const auto* content = receiver->node().get_component<engine::UITransform>();
    now.rect = content ? content->local_rect() : engine::Rect{0, 0, 0, 0};
    now.piece_size = settings.piece_size;
    now.max_custom_polygons = settings.limits.max_custom_polygons;
    now.budget = {settings.budget_view, settings.budget_view && receiver->chooser().over_limit()};
    // A tile layer is written every frame: its other tilesets' instances are the layer's own.
    std::shared_ptr<ReceiverWriteState>& state = receiver->write_state();
    if (!layer && attached && state && state->same_inputs(now) &&
        renderer->material_pieces().cells.size() == state->cells)
      continue;
    // Until this frame's values are all written, nothing is known to be; the pieces compare with
    // what the instances they keep were written from.
    const std::shared_ptr<ReceiverWriteState> previous =
        attached && state && state->instance == now.instance && state->max_custom_polygons == now.max_custom_polygons &&
                state->budget == now.budget
            ? std::move(state)
            : nullptr;
    state.reset();

    pack_lights(lights, chosen, uniforms, parametric, params, settings.limits.max_custom_polygons);
    Status s = write_receiver_material(*receiver->instance(), uniforms, parametric, params, textures);
    if (s.ok()) s = set_program_macros(*receiver->instance(), lights, chosen, use_map, now.budget);
    if (s.ok())
      s = update_pieces(*receiver, *renderer, lights, chosen, params, textures, effect, settings, previous.get(), now);
    if (layer && s.ok()) {
      // The layer's tilesets other than its normal map's are shaded flat (tiled_layer_receiver.h).
      s = shade_other_tilesets_flat(*layer, *receiver, use_map, effect, [&](render::MaterialInstance& flat) {
        ParamsBlock flat_params = params;
        flat_params.useNormalMap = 0.0f;
        Status written = write_receiver_material(flat, uniforms, parametric, flat_params,
                                                 {{}, sprite_texture, shadow.on ? shadow.map : render::TextureHandle{}});
        return written.ok() ? set_program_macros(flat, lights, chosen, false, now.budget) : written;
      });
    }
    if (!s.ok() && first.ok())
      first = Error{s.code(), receiver->node().path() + ": LightReceiver: " + s.message()};
    if (s.ok() && !layer) {
      // What packing set follows from the lights: it is left out of the comparison.
      params.lightCount = params.customPolygonCount = 0;
      now.cells = renderer->material_pieces().cells.size();
      state = std::make_shared<ReceiverWriteState>(std::move(now));
      now = {};
    }
  }
  return first;
}

}  // namespace

ShadowInputs shadow_mapping(glm::vec2 camera, float half_height, float aspect, render::TextureHandle map,
                            glm::vec2 texels) {
  ShadowInputs s;
  s.on = true;
  s.map = map;
  const float half_width = half_height * aspect;
  // uv = (p − offset.xy) × offset.zw ÷ area.zw: offset.zw = 1, area.zw = the world size covered.
  s.mask_offset = {camera.x - half_width, camera.y - half_height, 1.0f, 1.0f};
  s.mask_area = {texels.x, texels.y, 2.0f * half_width, 2.0f * half_height};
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
    // The map is drawn again only when what the shadow camera would draw differs from what the
    // map holds (render_pipeline.h): still lights and obstacles cost no pass.
    camera->set_skip_unchanged(!shadow_map_every_frame_);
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
                              map->map_texture(), {static_cast<float>(map_w), static_cast<float>(map_h)});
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
