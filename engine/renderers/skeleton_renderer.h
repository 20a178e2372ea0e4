// SkeletonRenderer ("sp.Skeleton"): plays a skeleton (loader::SkeletonDataAsset) on its node and
// draws it; nodes named by its sockets follow bones.
//
// Playing. When the node loads, the skeleton shows defaultSkin (over the skin "default") and
// starts defaultAnimation at time 0, looping while `loop` is set. Every frame, in update(dt), the
// animation advances by dt × _timeScale and the skeleton is posed (engine/skeleton/skeleton.h);
// then each socket's target node takes the world transform of its bone (named by its path from
// the root, "root/hip/torso1/torso2/neck/head"): position, rotation and scale, shear left out,
// written as the target's local transform under its own parent. So the target and its children
// move and turn with the bone, and moving this node moves them too. This runs among the scripts'
// updates, before anything that draws or lights (the lighting reads the transforms afterwards).
// Skeleton space is the node's local space: the node's position is the skeleton's origin.
//
// Drawing (collect). Region and mesh attachments in draw order, each vertex coloured with the
// node's colour × the slot's pose colour, texture coordinates on the attachment's atlas page.
//   - Batching: consecutive slots with the same blend mode and page texture become one item, and
//     the render pipeline draws it in one call; a change of either starts the next item.
//   - USE_LOCAL: while _enableBatch is false (the default), vertices stay in skeleton space and
//     the items carry the node's world matrix; the material's USE_LOCAL is switched on and the
//     vertex stage moves them (and gives the light receiver their world positions). With
//     _enableBatch true the vertices are moved on the CPU and USE_LOCAL is switched off.
//   - TWO_COLORED: switched on while _useTint is set or any slot of the data has a dark colour;
//     every vertex then carries a dark colour, black with alpha 0 for slots without one, for which
//     the two-colour formula gives texture × colour exactly, so the skeleton stays one program.
//     Dark alpha is 1 with premultiplied alpha, as the formula expects for such images.
//   - Blending per slot mode (skeleton_blend()); with _premultipliedAlpha vertex colours are
//     premultiplied as well.
//   - Material: the instance the renderer was given (a light receiver's, from the lighting
//     system) or made from _customMaterial; without either, an instance of its own of the
//     default material's effect, never the shared default itself, whose macros it would change
//     for every sprite. The effect must declare TWO_COLORED and USE_LOCAL.
//
// Failures: no data, or data that the loader kept without its files, draws nothing (the loader
// has said why). A skin, animation or socket bone path that the data lacks is told once on the
// console (the node's path and the name) and left out; the rest plays.
//
// Stored fields, in order: _customMaterial, _color (renderer_2d.h), then
//   _skeletonData        asset "sp.SkeletonData", none
//   defaultSkin          string, "" (the skin "default" alone)
//   defaultAnimation     string, "" (the setup pose)
//   _premultipliedAlpha  bool, true: the page textures hold premultiplied colours
//   _timeScale           float, 1
//   _useTint             bool, false: two-colour tinting for every slot
//   _enableBatch         bool, false (see USE_LOCAL above)
//   _socketPaths         string list, none: each socket's bone path
//   _socketTargets       node list, none: each socket's target, in the same order
//   loop                 bool, true
// Needs a UITransform (added on load when missing) for its hit box and the lighting's bounds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/render/batch2d.h"
#include "engine/renderers/renderer_2d.h"
#include "engine/skeleton/skeleton.h"

namespace orvanta::loader {
class SkeletonDataAsset;
}

namespace orvanta::engine {

// The blend factors of a slot's blend mode. Colour, straight alpha / premultiplied alpha:
//   normal   src × srcα + dst × (1 − srcα)    / src + dst × (1 − srcα)
//   additive src × srcα + dst                 / src + dst
//   multiply src × dst + dst × (1 − srcα)     (both)
//   screen   src + dst × (1 − src)            (both)
// Alpha is src + dst × (1 − srcα) in every mode, as the 2D effects keep coverage.
render::BlendOverride skeleton_blend(skeleton::BlendMode mode, bool premultiplied_alpha);

class SkeletonRenderer : public Renderer2D {
 public:
  SkeletonRenderer();
  ~SkeletonRenderer() override;

  const AssetRef& skeleton_data_ref() const { return skeleton_data_; }
  // The resolved data asset, or nullptr.
  const loader::SkeletonDataAsset* skeleton_data() const;
  // Changes the data; a loaded renderer starts anew with it (skin, animation, sockets), one that
  // has not loaded yet does when it loads.
  void set_skeleton_data(std::shared_ptr<loader::SkeletonDataAsset> data);

  const std::string& default_skin() const { return default_skin_; }
  const std::string& default_animation() const { return default_animation_; }
  bool premultiplied_alpha() const { return premultiplied_alpha_; }
  void set_premultiplied_alpha(bool on) { premultiplied_alpha_ = on; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float scale) { time_scale_ = scale; }
  bool use_tint() const { return use_tint_; }
  void set_use_tint(bool on) { use_tint_ = on; }
  bool enable_batch() const { return enable_batch_; }
  void set_enable_batch(bool on) { enable_batch_ = on; }
  bool loop() const { return loop_; }

  struct Socket {
    std::string path;
    Node* target = nullptr;
  };
  std::vector<Socket> sockets() const;
  // Replaces the sockets; a loaded renderer resolves their bones now.
  void set_sockets(const std::vector<Socket>& sockets);

  // The posed skeleton, or nullptr while there is no usable data.
  skeleton::Skeleton* skeleton() { return skeleton_.get(); }
  const skeleton::Skeleton* skeleton() const { return skeleton_.get(); }
  // Advances the animation by `seconds` (before _timeScale), poses, and moves the sockets'
  // targets: what update() does each frame.
  void advance(float seconds);
  // Poses at the current time and moves the sockets' targets.
  void pose();

  Status collect(RenderContext2D& ctx) override;

  static void register_class(ClassRegistry& classes);

 protected:
  void on_load() override;
  void update(float dt) override;

 private:
  void rebuild();
  void resolve_sockets();
  void follow_sockets();
  void report(const std::string& message) const;
  render::MaterialInstance* drawing_material(RenderContext2D& ctx);
  template <typename Vertex>
  Status collect_runs(RenderContext2D& ctx, render::MaterialInstance& material, std::vector<Vertex>& vertices);

  AssetRef skeleton_data_;
  std::string default_skin_, default_animation_;
  bool premultiplied_alpha_ = true;
  float time_scale_ = 1.0f;
  bool use_tint_ = false;
  bool enable_batch_ = false;
  std::vector<std::string> socket_paths_;
  std::vector<Node*> socket_targets_;
  bool loop_ = true;

  bool loaded_ = false;  // on_load has run: data and sockets are resolved as they change
  std::unique_ptr<skeleton::Skeleton> skeleton_;
  const loader::SkeletonDataAsset* built_for_ = nullptr;
  bool has_dark_ = false;          // some slot of the data has a dark colour
  // Per socket, resolved on load: its bone (-1 when its path names none) and its target, which may
  // be destroyed while the skeleton plays on.
  std::vector<int> socket_bones_;
  std::vector<WeakRef<Node>> socket_nodes_;
  std::shared_ptr<render::MaterialInstance> own_material_;
  const render::Effect* own_effect_ = nullptr;
  // Scratch of collect(): the vertices and indices of the item being built.
  std::vector<render::Vertex2D> run_vertices_;
  std::vector<render::Vertex2DTwoColor> run_dark_vertices_;
  std::vector<std::uint16_t> run_indices_;
};

}  // namespace orvanta::engine
