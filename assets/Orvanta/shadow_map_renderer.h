// ShadowMapRenderer: owns the shadow map and draws the shadow meshes into it, through the shadow
// camera. The map is an RGBA8 render texture sampled nearest (a texel holds 32 light bits that
// interpolation would mix), the size of the window's drawing buffer so that it covers the game
// camera's view texel for pixel. Each shadow-casting light (id 0 to 31) has its own mesh and its
// own instance of `shadowMaterial`, with sourceId = the id; the meshes go out as mesh objects on
// the layer "ORVANTA-SHADOW" (mask 1), which only the shadow camera draws.
//
// The lighting system drives it once per frame, before the cameras are collected (prepare_map,
// then update_meshes); the meshes of ids 24 to 31 are handed out after those of 0 to 23, because
// their bits live in the alpha channel, which every later mesh fragment overwrites.
//
// Stored field: shadowMaterial (a cc.Material, "light-shadow-mesh"; none).
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "assets/Orvanta/shadow_geometry.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/render/batch2d.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "common/result.h"
#include "engine/renderers/render_participant.h"

namespace orvanta::engine {
class ClassRegistry;
}

namespace orvanta::lighting {

inline constexpr const char* kShadowMapRendererClassId = "ShadowMapRenderer";
inline constexpr int kShadowLightIds = 32;
inline constexpr std::uint32_t kShadowLayerMask = 1;  // "ORVANTA-SHADOW"

// One light that casts a shadow this frame.
struct ShadowCaster {
  int id = 0;            // 0 to 31
  glm::vec2 position{0, 0};
  float radius = 0;      // the light's outer radius
};

class ShadowMapRenderer : public engine::Component, public engine::RenderParticipant {
 public:
  ShadowMapRenderer();
  ~ShadowMapRenderer() override;

  const engine::AssetRef& shadow_material() const { return shadow_material_; }
  void set_shadow_material(engine::AssetRef material) { shadow_material_ = std::move(material); }

  // Makes (or remakes, on a new size) the map on `device`, width × height texels.
  Status prepare_map(render::Device& device, int width, int height);
  // Rebuilds the mesh of every caster from the obstacle outlines (world coordinates); lights
  // without a caster entry draw nothing this frame.
  Status update_meshes(std::span<const ShadowCaster> casters, std::span<const std::vector<glm::vec2>> outlines);
  // Draws nothing until the next update_meshes().
  void clear_meshes() { drawn_.clear(); }

  render::RenderTargetHandle map_target() const { return target_; }
  render::TextureHandle map_texture() const;
  std::array<int, 2> map_size() const { return {width_, height_}; }

  // The mesh last built for a light id (tools, tests).
  const ShadowMesh& mesh_of(int id) const { return lights_[static_cast<std::size_t>(id)].triangles; }

  void collect_meshes(std::vector<render::MeshRenderObject>& meshes) override;

  static void register_class(engine::ClassRegistry& classes);

 protected:
  void on_destroy() override;

 private:
  struct LightMesh {
    ShadowMesh triangles;
    std::unique_ptr<render::PositionMesh> gpu;
    std::unique_ptr<render::MaterialInstance> material;
  };
  void release();

  engine::AssetRef shadow_material_;

  render::Device* device_ = nullptr;
  std::uint64_t device_serial_ = 0;
  render::RenderTargetHandle target_;
  int width_ = 0, height_ = 0;
  std::array<LightMesh, kShadowLightIds> lights_;
  std::vector<int> drawn_;  // ids with a mesh this frame, in drawing order
  ShadowMeshBuilder builder_;
  ShadowMesh scratch_;  // this frame's mesh, compared with the last before it is uploaded
  std::vector<glm::vec3> positions_;
};

}  // namespace orvanta::lighting
