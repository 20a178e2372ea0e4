/*
 * Keeps one render target and a lazily filled slot of mesh and material per light id. prepare_map
 * binds the device and sizes the target; update_meshes needs that device, rebuilds each caster's
 * triangles on the CPU and uploads them only when they changed. The ids it leaves in drawn_ are
 * what collect_meshes turns into render objects, so the calls must run in that order. release()
 * unbinds the device, after which prepare_map has to come first again.
 */
#include "assets/Orvanta/shadow_map_renderer.h"

#include <algorithm>

#include "engine/core/class_registry.h"
#include "engine/loader/assets.h"

namespace orvanta::lighting {

ShadowMapRenderer::ShadowMapRenderer() = default;
ShadowMapRenderer::~ShadowMapRenderer() { release(); }

void ShadowMapRenderer::on_destroy() { release(); }

// Runs from both on_destroy and the destructor; a second run finds a null device_ and an empty
// target_ and does nothing.
void ShadowMapRenderer::release() {
  for (LightMesh& l : lights_) {
    l.gpu.reset();
    l.material.reset();
  }
  drawn_.clear();
  if (device_ && target_) device_->destroy(target_);
  target_ = {};
  width_ = height_ = 0;
  device_ = nullptr;
}

render::TextureHandle ShadowMapRenderer::map_texture() const {
  return device_ && target_ ? device_->render_texture_color(target_) : render::TextureHandle{};
}

Status ShadowMapRenderer::prepare_map(render::Device& device, int width, int height) {
  if (width <= 0 || height <= 0)
    return Error{ErrorCode::InvalidArgument, "ShadowMapRenderer: the shadow map needs a size"};
  if (device_ != &device || device_serial_ != device.serial()) {
    // Objects of another (or a lost) device are not ours to destroy any more.
    for (LightMesh& l : lights_) {
      // Gives up the pointer without running the mesh's destructor; the null gpu then forces a
      // fresh upload in update_meshes, even for unchanged triangles.
      if (l.gpu) (void)l.gpu.release();
      l.material.reset();
    }
    target_ = {};
    width_ = height_ = 0;
    device_ = &device;
    device_serial_ = device.serial();
  }
  // Each side is clamped on its own: with a limit of 2048, a request for 4096 × 1000 becomes 2048
  // × 1000. Clamping before the size comparison lets the same oversized request reuse the map.
  const int limit = std::max(device.caps().max_texture_size, 1);
  width = std::min(width, limit);
  height = std::min(height, limit);
  if (target_ && width == width_ && height == height_) return {};
  if (target_) device.destroy(target_);
  // If creation fails below, the empty handle makes the next call try again, even at the old size.
  target_ = {};
  auto target = device.create_render_texture({width, height, render::TextureFormat::RGBA8, render::Filter::Nearest,
                                              /*depth_stencil=*/true});
  if (!target) return Error{target.code(), "ShadowMapRenderer: the shadow map: " + target.message()};
  target_ = *target;
  width_ = width;
  height_ = height;
  return {};
}

Status ShadowMapRenderer::update_meshes(std::span<const ShadowCaster> casters,
                                                std::span<const std::vector<glm::vec2>> outlines) {
  // Emptied before the checks, so an early error leaves no ids of the previous frame to draw.
  drawn_.clear();
  if (!device_) return Error{ErrorCode::InvalidArgument, "ShadowMapRenderer: no shadow map yet"};
  const auto* material = shadow_material_.as<loader::MaterialAsset>();
  if (!material) return Error{ErrorCode::InvalidArgument, "ShadowMapRenderer: no shadowMaterial"};
  for (const ShadowCaster& c : casters) {
    if (c.id < 0 || c.id >= kShadowLightIds) continue;
    LightMesh& l = lights_[static_cast<std::size_t>(c.id)];
    if (!l.material || &l.material->effect() != &material->material().effect()) {
      l.material = std::make_unique<render::MaterialInstance>(material->material());
      // On failure the instance is dropped, so the next call builds it anew instead of drawing
      // without its sourceId.
      if (Status s = l.material->set_float("sourceId", static_cast<float>(c.id)); !s.ok()) {
        l.material.reset();
        return Error{s.code(), "ShadowMapRenderer: " + s.message()};
      }
    }
    // A mesh that came out as last frame's (nothing moved) keeps its buffer: no upload.
    builder_.build(c.position, c.radius, outlines, scratch_);
    // Must be compared before the swap, while l.triangles still holds the previous mesh.
    const bool same = l.gpu && scratch_.vertices == l.triangles.vertices;
    std::swap(scratch_, l.triangles);
    if (!same) {
      if (!l.gpu) l.gpu = std::make_unique<render::PositionMesh>(*device_);
      positions_.clear();
      for (glm::vec2 v : l.triangles.vertices) positions_.emplace_back(v, 0.0f);
      if (Status s = l.gpu->update(positions_); !s.ok()) {
        l.triangles.vertices.clear();  // what the buffer holds is unknown: rebuild next frame
        return Error{s.code(), "ShadowMapRenderer: light " + std::to_string(c.id) + ": " + s.message()};
      }
    }
    if (!l.triangles.empty()) drawn_.push_back(c.id);
  }
  // Alpha bits last: a later fragment of any light overwrites the alpha channel.
  std::stable_partition(drawn_.begin(), drawn_.end(), [](int id) { return id < 24; });
  return {};
}

// The pushed pointers stay owned by lights_, so they must not be used after release().
void ShadowMapRenderer::collect_meshes(std::vector<render::MeshRenderObject>& meshes) {
  for (int id : drawn_) {
    LightMesh& l = lights_[static_cast<std::size_t>(id)];
    meshes.push_back({l.gpu.get(), l.material.get(), kShadowLayerMask, std::nullopt});
  }
}

void ShadowMapRenderer::register_class(engine::ClassRegistry& classes) {
  classes.define<ShadowMapRenderer>(kShadowMapRendererClassId)
      .field("shadowMaterial", &ShadowMapRenderer::shadow_material_, engine::AssetType{"cc.Material"});
}

}  // namespace orvanta::lighting
