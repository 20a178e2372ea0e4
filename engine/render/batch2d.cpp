/*
 * Collects 2D geometry on the CPU for a frame and keeps position-only meshes on the GPU. Each item
 * added to the draw list is checked, then its bytes and indices are appended to two shared arrays,
 * with an entry recording where its part lies. A mesh instead checks its triangles, recomputes its
 * bounds and sends the data straight to device buffers. Both refuse bad input before changing
 * anything they hold.
 */
#include "engine/render/batch2d.h"

#include <atomic>
#include <cstring>

#include <glm/common.hpp>

namespace orvanta::render {

namespace {
// Shared by all meshes, so no two of them hold the same serial. It starts at 1, which leaves 0
// free to mean no mesh.
std::atomic<uint64_t> g_next_mesh_content{1};
}  // namespace

VertexLayout vertex_layout(VertexFormat2D format) {
  VertexLayout l;
  // Each attribute is location, component count, type and byte offset. The first three offsets
  // serve both formats, because the two-colour vertex begins with the same fields and only appends
  // color2 at byte 24.
  l.attribs[0] = {0, 3, AttribType::Float, static_cast<uint16_t>(offsetof(Vertex2D, x))};
  l.attribs[1] = {1, 2, AttribType::Float, static_cast<uint16_t>(offsetof(Vertex2D, u))};
  l.attribs[2] = {2, 4, AttribType::UByteNorm, static_cast<uint16_t>(offsetof(Vertex2D, color))};
  if (format == VertexFormat2D::TwoColor) {
    l.attribs[3] = {3, 4, AttribType::UByteNorm, static_cast<uint16_t>(offsetof(Vertex2DTwoColor, color2))};
    l.count = 4;
    l.stride = sizeof(Vertex2DTwoColor);
  } else {
    l.count = 3;
    l.stride = sizeof(Vertex2D);
  }
  return l;
}

VertexLayout position_layout() {
  VertexLayout l;
  l.attribs[0] = {0, 3, AttribType::Float, 0};
  l.count = 1;
  l.stride = 12;
  return l;
}

void DrawList2D::clear() {
  entries_.clear();
  vertices_.clear();
  indices_.clear();
}

Status DrawList2D::add_raw(const DrawItem2D& item, VertexFormat2D format, std::span<const std::byte> bytes,
                           uint32_t count, std::span<const uint16_t> indices) {
  if (!item.material) return Error{ErrorCode::InvalidArgument, "a draw item needs a material instance"};
  // With at most 65535 vertices the highest index is 65534, so 0xFFFF, which WebGL 2 reads as a
  // primitive restart, cannot occur.
  if (count > 65535) return Error{ErrorCode::InvalidArgument, "a draw item has at most 65535 vertices"};
  if (indices.size() % 3 != 0) return Error{ErrorCode::InvalidArgument, "draw item indices must form whole triangles"};
  for (uint16_t i : indices) {
    if (i >= count) {
      return Error{ErrorCode::OutOfRange, "draw item index " + std::to_string(i) + " is past its " + std::to_string(count) +
                                              " vertices"};
    }
  }
  Entry e;
  e.item = item;
  e.format = format;
  // Vertex offsets are in bytes because the two formats share one array with strides of 24 and 28.
  // After a standard quad the next item starts at byte 4 * 24 = 96 and at index 6. The indices are
  // stored as given, still counting from the item's own first vertex, so a draw has to apply the
  // vertex offset.
  e.vertex_offset = vertices_.size();
  e.vertex_count = count;
  e.index_offset = indices_.size();
  e.index_count = static_cast<uint32_t>(indices.size());
  vertices_.insert(vertices_.end(), bytes.begin(), bytes.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
  entries_.push_back(std::move(e));
  return {};
}

Status DrawList2D::add(const DrawItem2D& item, std::span<const Vertex2D> vertices, std::span<const uint16_t> indices) {
  return add_raw(item, VertexFormat2D::Standard, std::as_bytes(vertices), static_cast<uint32_t>(vertices.size()), indices);
}

Status DrawList2D::add(const DrawItem2D& item, std::span<const Vertex2DTwoColor> vertices,
                       std::span<const uint16_t> indices) {
  return add_raw(item, VertexFormat2D::TwoColor, std::as_bytes(vertices), static_cast<uint32_t>(vertices.size()), indices);
}

Status DrawList2D::add_quad(const DrawItem2D& item, const Quad& q) {
  const Vertex2D v[4] = {
      {q.x0, q.y0, q.z, q.u0, q.v0, q.color},
      {q.x1, q.y0, q.z, q.u1, q.v0, q.color},
      {q.x1, q.y1, q.z, q.u1, q.v1, q.color},
      {q.x0, q.y1, q.z, q.u0, q.v1, q.color},
  };
  // Both triangles share the diagonal from corner 0 to corner 2. They wind counter-clockwise as
  // long as x1 > x0 and y1 > y0; swapping one pair of coordinates reverses that.
  static constexpr uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
  return add(item, std::span<const Vertex2D>(v), kIndices);
}

PositionMesh::PositionMesh(Device& device) : device_(&device), content_serial_(g_next_mesh_content++) {}

PositionMesh::~PositionMesh() {
  device_->destroy(vertices_);
  device_->destroy(indices_);
}

Status PositionMesh::update(std::span<const glm::vec3> positions, std::span<const uint16_t> indices) {
  if (indices.empty() && positions.size() % 3 != 0) {
    return Error{ErrorCode::InvalidArgument, "mesh positions must form whole triangles"};
  }
  if (indices.size() % 3 != 0) return Error{ErrorCode::InvalidArgument, "mesh indices must form whole triangles"};
  if (!indices.empty() && positions.size() > 65536) return Error{ErrorCode::InvalidArgument, "an indexed mesh has at most 65536 vertices"};
  for (uint16_t i : indices) {
    if (i >= positions.size()) return Error{ErrorCode::OutOfRange, "mesh index " + std::to_string(i) + " is past its vertices"};
  }
  vertex_count_ = static_cast<uint32_t>(positions.size());
  index_count_ = static_cast<uint32_t>(indices.size());
  // Taken only after the checks, so a refused update keeps the old serial along with the old
  // contents.
  content_serial_ = g_next_mesh_content++;
  // The box starts from the first position rather than from zero, which would pull the origin into
  // it: positions with x from 5 to 8 give 5..8, not 0..8.
  min_ = max_ = positions.empty() ? glm::vec3(0) : positions.front();
  for (const glm::vec3& p : positions) {
    min_ = glm::min(min_, p);
    max_ = glm::max(max_, p);
  }
  // Creates the buffer when the first data arrives and rewrites the same handle afterwards. Empty
  // data returns early, so an unindexed mesh never asks for an empty index buffer.
  auto upload = [&](BufferHandle& buffer, BufferKind kind, std::span<const std::byte> bytes) -> Status {
    if (bytes.empty()) return {};
    if (!buffer) {
      auto b = device_->create_buffer(kind, BufferUsage::Dynamic, bytes);
      if (!b) return b.error();
      buffer = *b;
      return {};
    }
    return device_->update_buffer(buffer, bytes);
  };
  if (Status s = upload(vertices_, BufferKind::Vertex, std::as_bytes(positions)); !s) return s;
  return upload(indices_, BufferKind::Index, std::as_bytes(indices));
}

}  // namespace orvanta::render
