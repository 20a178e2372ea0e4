// 2D drawing primitives: the vertex formats a 2D material receives, the per-frame draw list that
// renderers (sprite, label, tiled layer, skeleton) fill, and position-only meshes on a layer.
//
// A renderer submits an item: its vertices and 16-bit indices (copied into the list), the
// MaterialInstance to draw with, the main texture (bound as cc_spriteTexture), the item's layer
// (a mask value with one bit set) and a sort order. The render pipeline draws, per camera, the
// items whose layer its visibility includes: by ascending sort order, ties in submission order,
// merging neighbours with the same material instance, texture, format, world matrix and blend
// override into one draw call.
// Vertex positions are world positions unless the item carries a world matrix (cc_matWorld,
// for effects that switch USE_LOCAL on).
//
// Vertex inputs of a 2D material (GLSL names; locations fixed by the Device):
//   a_position vec3 (location 0)  a_texCoord vec2 (1)
//   a_color    vec4 (2) from RGBA8, normalised   a_color2 vec4 (3) two-colour format only
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/device.h"
#include "common/result.h"

namespace orvanta::render {

class MaterialInstance;

struct Rgba8 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba8&) const = default;
};

struct Vertex2D {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  Rgba8 color;
};

struct Vertex2DTwoColor {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  Rgba8 color;
  Rgba8 color2;  // the dark colour of two-colour tinting
};

// The GPU sees these bytes: keep them in step with vertex_layout().
static_assert(sizeof(Rgba8) == 4);
static_assert(sizeof(Vertex2D) == 24);
static_assert(offsetof(Vertex2D, x) == 0 && offsetof(Vertex2D, u) == 12 && offsetof(Vertex2D, color) == 20);
static_assert(sizeof(Vertex2DTwoColor) == 28);
static_assert(offsetof(Vertex2DTwoColor, u) == 12 && offsetof(Vertex2DTwoColor, color) == 20 &&
              offsetof(Vertex2DTwoColor, color2) == 24);
static_assert(sizeof(glm::vec3) == 12, "PositionMesh uploads glm::vec3 as three tightly packed floats");

enum class VertexFormat2D : uint8_t { Standard, TwoColor };

// Attribute layout of a 2D vertex format.
VertexLayout vertex_layout(VertexFormat2D format);
// Attribute layout of PositionMesh vertices: a_position only, 12 bytes.
VertexLayout position_layout();

// Blend factors that replace those of every pass of an item's material (a skeleton's slots
// choose theirs by blend mode); blending is on while they apply.
struct BlendOverride {
  BlendChannel color;
  BlendChannel alpha;
  bool operator==(const BlendOverride&) const = default;
};

struct DrawItem2D {
  MaterialInstance* material = nullptr;
  TextureHandle texture;          // bound as cc_spriteTexture; null: white
  uint32_t layer = 1u << 30;      // layer mask value (DEFAULT)
  int32_t sort_order = 0;
  std::optional<glm::mat4> world; // cc_matWorld; none: identity (positions are world positions)
  std::optional<BlendOverride> blend;  // none: the material's own pass state
};

// An axis-aligned quad for add_quad: corners (x0, y0) bottom-left to (x1, y1) top-right.
struct Quad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Rgba8 color;
};

// A quad over (x0, y0)–(x1, y1) at depth 0 showing the whole texture, in one colour.
inline Quad quad(float x0, float y0, float x1, float y1, Rgba8 color = {}) {
  return Quad{x0, y0, x1, y1, 0, 0, 0, 1, 1, color};
}

class DrawList2D {
 public:
  struct Entry {
    DrawItem2D item;
    VertexFormat2D format = VertexFormat2D::Standard;
    size_t vertex_offset = 0;  // bytes into vertex_bytes()
    uint32_t vertex_count = 0;
    size_t index_offset = 0;   // elements into indices()
    uint32_t index_count = 0;
  };

  // Forgets all items (keeps the memory).
  void clear();
  // Adds an item; indices count from the item's first vertex. Refuses indices past the vertices,
  // more than 65535 vertices, an index count that is not a multiple of 3, or no material.
  Status add(const DrawItem2D& item, std::span<const Vertex2D> vertices, std::span<const uint16_t> indices);
  Status add(const DrawItem2D& item, std::span<const Vertex2DTwoColor> vertices, std::span<const uint16_t> indices);
  // Adds a quad as two triangles (counter-clockwise).
  Status add_quad(const DrawItem2D& item, const Quad& quad);

  size_t size() const { return entries_.size(); }
  std::span<const Entry> entries() const { return entries_; }
  std::span<const std::byte> vertex_bytes() const { return vertices_; }
  std::span<const uint16_t> indices() const { return indices_; }

 private:
  Status add_raw(const DrawItem2D& item, VertexFormat2D format, std::span<const std::byte> bytes, uint32_t count,
                 std::span<const uint16_t> indices);
  std::vector<Entry> entries_;
  std::vector<std::byte> vertices_;
  std::vector<uint16_t> indices_;
};

// GPU triangles with positions only (shadow meshes), drawn with a material on a layer. Owns its
// buffers on the Device it was made with, which must outlive it.
class PositionMesh {
 public:
  explicit PositionMesh(Device& device);
  ~PositionMesh();
  PositionMesh(const PositionMesh&) = delete;
  PositionMesh& operator=(const PositionMesh&) = delete;

  // Replaces the triangles: three positions each, or as the 16-bit indices say.
  Status update(std::span<const glm::vec3> positions, std::span<const uint16_t> indices = {});

  BufferHandle vertex_buffer() const { return vertices_; }
  BufferHandle index_buffer() const { return indices_; }  // null when not indexed
  uint32_t vertex_count() const { return vertex_count_; }
  uint32_t index_count() const { return index_count_; }
  // Names what the buffers hold: unique among the meshes of this process, new at every update().
  uint64_t content_serial() const { return content_serial_; }
  // The box around every position (both corners 0 while empty).
  const glm::vec3& bounds_min() const { return min_; }
  const glm::vec3& bounds_max() const { return max_; }

 private:
  Device* device_;
  BufferHandle vertices_, indices_;
  uint32_t vertex_count_ = 0, index_count_ = 0;
  uint64_t content_serial_;
  glm::vec3 min_{0, 0, 0}, max_{0, 0, 0};
};

struct MeshRenderObject {
  const PositionMesh* mesh = nullptr;
  MaterialInstance* material = nullptr;
  uint32_t layer = 1;
  std::optional<glm::mat4> world;
};

}  // namespace orvanta::render
