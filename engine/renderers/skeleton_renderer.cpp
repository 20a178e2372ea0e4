/*
 * Plays a skeletal animation on a node and turns the posed slots into 2D draw items. on_load()
 * leads to rebuild(), which creates the skeleton, applies the default skin and animation and
 * matches sockets to bones. Each update() then advances time, poses the bones and moves the socket
 * targets. collect() reads the pose left by the last of these steps and packs the slots into runs
 * that share a texture and a blend. skeleton_ is null while there is no data, and built_for_
 * remembers the asset it was made from, so a pose is not drawn with another asset's textures.
 */
#include "engine/renderers/skeleton_renderer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>
#include <utility>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "engine/core/class_registry.h"
#include "engine/core/console.h"
#include "engine/core/node.h"
#include "engine/loader/skeleton_data_asset.h"

namespace orvanta::engine {
namespace {

using render::BlendFactor;

// 180 / π: std::atan2 gives radians, while node rotation is set in degrees.
constexpr float kDegrees = 57.29577951308232f;

// Clamps before scaling because products of colours may leave 0 to 1, and a value above 255 would
// not fit the byte. Rounds to nearest: 0.5 gives 127.5 and so 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Vertex colour: the node's colour × the slot's, premultiplied when the textures are.
render::Rgba8 vertex_color(const skeleton::Color& c, Color node, bool premultiplied) {
  // Alpha is worked out first because the premultiplied form scales the colour by the combined
  // alpha. A red of 1 at slot alpha 0.5 under an opaque white node gives red 128 and alpha 128;
  // without premultiplying, red stays 255.
  const float a = c.a * static_cast<float>(node.a) / 255.0f;
  const float k = premultiplied ? a : 1.0f;
  return {channel(c.r * static_cast<float>(node.r) / 255.0f * k),
          channel(c.g * static_cast<float>(node.g) / 255.0f * k),
          channel(c.b * static_cast<float>(node.b) / 255.0f * k), channel(a)};
}

// The alpha byte does not hold an opacity: it is 255 for premultiplied textures and 0 for others.
// A slot without a dark colour gets four zeros.
render::Rgba8 dark_color(const skeleton::SlotPose& pose, bool premultiplied) {
  if (!pose.has_dark) return {0, 0, 0, 0};
  return {channel(pose.dark.r), channel(pose.dark.g), channel(pose.dark.b),
          premultiplied ? std::uint8_t{255} : std::uint8_t{0}};
}

// Two-colour timelines animate the dark colour of slots that have one, so the slots tell.
bool data_has_dark(const skeleton::SkeletonData& data) {
  return std::any_of(data.slots.begin(), data.slots.end(), [](const skeleton::SlotData& s) { return s.has_dark; });
}

// Switches a macro only when it differs: a change selects another program.
Status want_macro(render::MaterialInstance& material, const char* name, bool on) {
  // If the macro cannot be read, the code goes on to set_macro(), so the caller gets that call's
  // result.
  Result<bool> now = material.macro(name);
  if (now && *now == on) return {};
  return material.set_macro(name, on);
}

}  // namespace

// Only Normal and Additive depend on premultiplied_alpha, through the source factor: colour that
// is not yet multiplied by its alpha is multiplied here. The alpha factors are the same in each
// mode.
render::BlendOverride skeleton_blend(skeleton::BlendMode mode, bool premultiplied_alpha) {
  const BlendFactor source = premultiplied_alpha ? BlendFactor::One : BlendFactor::SrcAlpha;
  render::BlendOverride b;
  b.alpha = {BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
  switch (mode) {
    case skeleton::BlendMode::Normal: b.color = {source, BlendFactor::OneMinusSrcAlpha}; break;
    case skeleton::BlendMode::Additive: b.color = {source, BlendFactor::One}; break;
    case skeleton::BlendMode::Multiply: b.color = {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha}; break;
    case skeleton::BlendMode::Screen: b.color = {BlendFactor::One, BlendFactor::OneMinusSrcColor}; break;
  }
  return b;
}

SkeletonRenderer::SkeletonRenderer() = default;
SkeletonRenderer::~SkeletonRenderer() = default;

const loader::SkeletonDataAsset* SkeletonRenderer::skeleton_data() const {
  return skeleton_data_.as<loader::SkeletonDataAsset>();
}

// Before on_load() this only stores the reference, since rebuild() will run then. Setting the
// asset already in use does not rebuild, so the running animation keeps its place.
void SkeletonRenderer::set_skeleton_data(std::shared_ptr<loader::SkeletonDataAsset> data) {
  AssetRef ref;
  ref.asset = std::move(data);
  skeleton_data_ = std::move(ref);
  if (loaded_ && built_for_ != skeleton_data()) rebuild();
}

// Pairs the two stored lists by index. Paths decide the count: three paths with two targets give
// three sockets, the last with a null target, and surplus targets are left out.
std::vector<SkeletonRenderer::Socket> SkeletonRenderer::sockets() const {
  std::vector<Socket> out;
  for (std::size_t i = 0; i < socket_paths_.size(); ++i)
    out.push_back({socket_paths_[i], i < socket_targets_.size() ? socket_targets_[i] : nullptr});
  return out;
}

void SkeletonRenderer::set_sockets(const std::vector<Socket>& sockets) {
  socket_paths_.clear();
  socket_targets_.clear();
  for (const Socket& s : sockets) {
    socket_paths_.push_back(s.path);
    socket_targets_.push_back(s.target);
  }
  // Matches and places the targets at once, so they do not wait for the next update. Without a
  // skeleton there are no bones to look up, and rebuild() does the matching later.
  if (skeleton_) {
    resolve_sockets();
    follow_sockets();
  }
}

void SkeletonRenderer::report(const std::string& message) const {
  console_error(node().path() + ": sp.Skeleton: " + message);
}

void SkeletonRenderer::on_load() {
  Renderer2D::on_load();
  loaded_ = true;
  rebuild();
}

// Starts over from the asset: the old skeleton and its bone indices go first, so nothing can index
// the new bones with old numbers. A skin or animation that is not found is reported, and the
// skeleton is still built and posed.
void SkeletonRenderer::rebuild() {
  const loader::SkeletonDataAsset* asset = skeleton_data();
  // Recorded before the early return, so an asset without data also counts as handled.
  built_for_ = asset;
  skeleton_.reset();
  socket_bones_.clear();
  if (!asset || !asset->data()) return;
  skeleton_ = std::make_unique<skeleton::Skeleton>(asset->data());
  has_dark_ = data_has_dark(*asset->data());
  const std::string& name = asset->name();
  if (!default_skin_.empty())
    if (Status s = skeleton_->set_skin(default_skin_); !s) report("skin '" + default_skin_ + "' is not in " + name);
  if (!default_animation_.empty())
    if (Status s = skeleton_->set_animation(default_animation_, loop_); !s)
      report("animation '" + default_animation_ + "' is not in " + name);
  // Must come before pose(), which ends in follow_sockets() and needs the bone indices found here.
  resolve_sockets();
  pose();
}

// Keeps socket_bones_ and socket_nodes_ as long as the path list, with -1 and an empty reference
// for sockets that cannot be followed. With three paths and two targets, index 2 stays at -1 and
// the mismatch is reported. Needs skeleton_ to be set.
void SkeletonRenderer::resolve_sockets() {
  socket_bones_.assign(socket_paths_.size(), -1);
  socket_nodes_.assign(socket_paths_.size(), WeakRef<Node>());
  if (socket_targets_.size() != socket_paths_.size())
    report(std::to_string(socket_paths_.size()) + " socket paths, but " + std::to_string(socket_targets_.size()) +
           " targets: each socket needs both");
  for (std::size_t i = 0; i < socket_paths_.size() && i < socket_targets_.size(); ++i) {
    Result<int> bone = skeleton_->find_bone_path(socket_paths_[i]);
    if (bone) {
      socket_bones_[i] = *bone;
      socket_nodes_[i] = socket_targets_[i];
    } else {
      report("socket: " + bone.message());
    }
  }
}

void SkeletonRenderer::follow_sockets() {
  if (socket_bones_.empty()) return;
  const glm::mat4& world = node().world_matrix();
  const std::span<const skeleton::BoneWorld> bones = skeleton_->bones();
  for (std::size_t i = 0; i < socket_bones_.size(); ++i) {
    Node* target = socket_nodes_[i].get();
    // Skips unmatched sockets and targets that no longer exist. The node itself is refused as a
    // target because it would be moved by its own bone, which would then move with it.
    if (socket_bones_[i] < 0 || !target || target == &node()) continue;
    const skeleton::BoneWorld& b = bones[static_cast<std::size_t>(socket_bones_[i])];
    glm::mat4 bone(1.0f);
    // glm stores matrices by column: the bone's x axis (a, c) comes first, its y axis (b, d)
    // second, and its position fills the fourth.
    bone[0] = {b.a, b.c, 0, 0};
    bone[1] = {b.b, b.d, 0, 0};
    bone[3] = {b.world_x, b.world_y, 0, 1};
    // The bone in the target's parent's space: skeleton space itself when the target is a child
    // of this node, as a socket's target usually is.
    const Node* parent = target->parent();
    // A target under another parent takes the bone to world space and back through that parent's
    // inverse. For a child of this node the two steps would cancel, so the bone matrix is used as
    // it is.
    const glm::mat4 local = parent == &node() ? bone
                            : parent          ? glm::inverse(parent->world_matrix()) * world * bone
                                              : world * bone;
    const float a = local[0][0], c = local[0][1], bx = local[1][0], d = local[1][1];
    // Splits the matrix into rotation and scale. Dividing the determinant by scale_x keeps the
    // sign of a mirrored bone: x axis (0, 2) and y axis (3, 0) give scale_x 2, determinant -6,
    // scale_y -3 and a rotation of 90 degrees. A zero scale_x takes the other branch to avoid
    // dividing by zero. Shear cannot be expressed this way and is lost.
    const float scale_x = std::sqrt(a * a + c * c);
    const float scale_y = scale_x > 0.0f ? (a * d - bx * c) / scale_x : std::sqrt(bx * bx + d * d);
    target->set_position({local[3][0], local[3][1], target->position().z});
    target->set_rotation(std::atan2(c, a) * kDegrees);
    target->set_scale({scale_x, scale_y, target->scale().z});
  }
}

// The skeleton is updated first because follow_sockets() reads the bone transforms that it
// computes.
void SkeletonRenderer::pose() {
  if (!skeleton_) return;
  skeleton_->update();
  follow_sockets();
}

void SkeletonRenderer::advance(float seconds) {
  if (!skeleton_) return;
  skeleton_->advance(seconds * time_scale_);
  pose();
}

void SkeletonRenderer::update(float dt) { advance(dt); }

// The shared default instance is never returned: collect() switches macros on what it gets here,
// and on the shared one that would change the other renderers drawing with it. A private instance
// of the same effect and technique is kept and made again only when the effect changes. A material
// chosen for this renderer is used directly.
render::MaterialInstance* SkeletonRenderer::drawing_material(RenderContext2D& ctx) {
  render::MaterialInstance& chosen = effective_material(ctx.default_material);
  if (&chosen != &ctx.default_material) return &chosen;
  if (!own_material_ || own_effect_ != &chosen.effect()) {
    own_material_ = std::make_shared<render::MaterialInstance>(chosen.effect_ptr(), chosen.technique());
    own_effect_ = &chosen.effect();
  }
  return own_material_.get();
}

// Walks the slots in draw order and gathers neighbours into one run while texture and blend stay
// the same, since reordering would change what covers what. Vertex decides whether a dark colour
// is written. Needs skeleton_ and the asset's data, which collect() makes sure of.
template <typename Vertex>
Status SkeletonRenderer::collect_runs(RenderContext2D& ctx, render::MaterialInstance& material,
                                      std::vector<Vertex>& vertices) {
  const loader::SkeletonDataAsset& asset = *skeleton_data();
  const skeleton::SkeletonData& data = *asset.data();
  const std::span<const glm::vec2> positions = skeleton_->world_vertices();
  const std::span<const glm::vec2> uvs = skeleton_->uvs();
  const glm::mat4& world = node().world_matrix();
  const bool two_colored = std::is_same_v<Vertex, render::Vertex2DTwoColor>;

  render::DrawItem2D item;
  item.material = &material;
  item.layer = node().layer();
  // The node's matrix is applied once: by the item when batching is off, or to each vertex in the
  // loop below when it is on.
  if (!enable_batch_) item.world = world;
  Status first;
  // Sends the current run and empties the buffers. A failed add does not stop later runs; only the
  // first error is kept for the return value.
  auto flush = [&] {
    if (!run_indices_.empty()) {
      if (Status s = ctx.items.add(item, vertices, run_indices_); !s && first) first = s;
    }
    vertices.clear();
    run_indices_.clear();
  };
  vertices.clear();
  run_indices_.clear();
  bool open = false;
  for (const skeleton::SlotPose& pose : skeleton_->draw_order()) {
    if (!pose.drawable() || pose.triangles.empty() || pose.light.a <= 0.0f) continue;
    const skeleton::Attachment& attachment = data.attachments[static_cast<std::size_t>(pose.attachment)];
    // An attachment the atlas did not place (page -1) draws with the white texture.
    const auto page = static_cast<std::size_t>(attachment.mapping.page);
    const render::TextureHandle texture = attachment.mapping.page >= 0 && page < asset.page_textures().size()
                                              ? asset.page_textures()[page]->handle()
                                              : render::TextureHandle{};
    const render::BlendOverride blend = skeleton_blend(pose.blend, premultiplied_alpha_);
    // Must run before item takes the new texture and blend, because flush() sends the item as it
    // stands. `open` keeps the first slot from reading a blend that is not set yet. The limit
    // keeps indices within 16 bits: 65000 vertices in the run and 600 more would make 65600, so a
    // new run starts.
    if (open && (!(texture == item.texture) || !(blend == *item.blend) || vertices.size() + pose.vertex_count > 65535))
      flush();
    item.texture = texture;
    item.blend = blend;
    open = true;

    const render::Rgba8 light = vertex_color(pose.light, color_, premultiplied_alpha_);
    const render::Rgba8 dark = dark_color(pose, premultiplied_alpha_);
    // A slot's triangles count from its own first vertex. With 10 vertices already in the run,
    // triangle 0, 1, 2 becomes 10, 11, 12.
    const auto base = static_cast<std::uint16_t>(vertices.size());
    for (std::uint32_t i = 0; i < pose.vertex_count; ++i) {
      glm::vec2 p = positions[pose.first_vertex + i];
      if (enable_batch_) p = glm::vec2(world * glm::vec4(p, 0.0f, 1.0f));
      const glm::vec2 uv = uvs[pose.first_vertex + i];
      Vertex v;
      v.x = p.x;
      v.y = p.y;
      v.z = 0.0f;
      // The atlas counts v down from the page's top, the Device from its bottom row.
      v.u = uv.x;
      v.v = 1.0f - uv.y;
      v.color = light;
      if constexpr (two_colored) v.color2 = dark;
      vertices.push_back(v);
    }
    for (std::uint16_t index : pose.triangles) run_indices_.push_back(static_cast<std::uint16_t>(base + index));
  }
  // The last run has no following slot to trigger it; if no slot was drawn, this adds nothing.
  flush();
  return first;
}

Status SkeletonRenderer::collect(RenderContext2D& ctx) {
  // Draws nothing when the stored asset is no longer the one the skeleton was built for, as
  // positions and textures would not belong together.
  if (!skeleton_ || built_for_ != skeleton_data()) return {};
  render::MaterialInstance* material = drawing_material(ctx);
  const bool two_colored = use_tint_ || has_dark_;
  // TWO_COLORED must agree with the vertex type chosen below, and USE_LOCAL with whether
  // collect_runs() leaves the vertices in local space, so both are settled before any vertex is
  // written.
  for (auto [name, on] : {std::pair{"TWO_COLORED", two_colored}, std::pair{"USE_LOCAL", !enable_batch_}})
    if (Status s = want_macro(*material, name, on); !s)
      return error(s.code(), "sp.Skeleton", std::string("the material cannot switch ") + name + ": " + s.message());
  return two_colored ? collect_runs(ctx, *material, run_dark_vertices_) : collect_runs(ctx, *material, run_vertices_);
}

// The strings are the names used in stored scenes, so renaming one makes existing scenes lose that
// value. The asset type on "_skeletonData" is what refuses a reference to another kind of asset on
// load.
void SkeletonRenderer::register_class(ClassRegistry& classes) {
  auto builder = classes.define<SkeletonRenderer>("sp.Skeleton");
  register_base_fields(builder);
  builder.field("_skeletonData", &SkeletonRenderer::skeleton_data_, AssetType{std::string(loader::kSkeletonDataType)})
      .field("defaultSkin", &SkeletonRenderer::default_skin_)
      .field("defaultAnimation", &SkeletonRenderer::default_animation_)
      .field("_premultipliedAlpha", &SkeletonRenderer::premultiplied_alpha_)
      .field("_timeScale", &SkeletonRenderer::time_scale_)
      .field("_useTint", &SkeletonRenderer::use_tint_)
      .field("_enableBatch", &SkeletonRenderer::enable_batch_)
      .field("_socketPaths", &SkeletonRenderer::socket_paths_)
      .field("_socketTargets", &SkeletonRenderer::socket_targets_)
      .field("loop", &SkeletonRenderer::loop_);
}

}  // namespace orvanta::engine
