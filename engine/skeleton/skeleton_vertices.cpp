// Skeleton: the slots in draw order with their attachments' world vertices, texture coordinates
// and colours.
#include "engine/skeleton/skeleton.h"

#include <algorithm>

namespace orvanta::skeleton {
namespace {

// A region's quad over its corners bottom-left, top-left, top-right, bottom-right.
constexpr std::uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// Channel by channel product, alpha included; nothing is clamped to 1.
Color multiply(const Color& l, const Color& r) { return {l.r * r.r, l.g * r.g, l.b * r.b, l.a * r.a}; }

}  // namespace

// Writes geometry.vertex_count world points to `out`, which must already have that much room. The
// geometry is looked up through attachment.geometry, so one attachment can draw with another's
// vertices. Reads world_ as it stands, so the bones' world transforms must be up to date first.
void Skeleton::vertex_attachment_vertices(int slot, const Attachment& attachment, glm::vec2* out) const {
  const SkeletonData& d = *data_;
  const Attachment& geometry = d.attachments[attachment.geometry];
  const int shown = slot_attachment_[slot];
  // A slot's deform counts only while the attachment it was made for is the one shown. After a
  // switch the stored floats may not fit the new vertex layout, so the bind positions are used
  // instead.
  const float* deformed = deform_attachment_[slot] == shown ? &deform_[deform_begin_[slot]] : nullptr;
  if (!geometry.weighted()) {
    // Deformed values are whole positions that replace the bind ones, not offsets added to them.
    const float* positions = deformed != nullptr ? deformed : geometry.vertices.data();
    const BoneWorld& b = world_[d.slots[slot].bone];
    for (int v = 0; v < geometry.vertex_count; ++v) {
      const float x = positions[2 * v], y = positions[2 * v + 1];
      out[v] = {b.a * x + b.b * y + b.world_x, b.c * x + b.d * y + b.world_y};
    }
    return;
  }
  // Weighted: each vertex is the weighted sum of its bind positions carried by their bones.
  std::size_t at = 0, entry = 0;
  for (int v = 0; v < geometry.vertex_count; ++v) {
    // `bones` holds, per vertex, a count and then that many bone indices, while `weights` holds x,
    // y, weight per influence. With bones {2, 5, 7, 1, 5}, vertex 0 uses entries 0 and 1, and
    // vertex 1 uses entry 2, whose weights start at 6. Both cursors therefore run on across
    // vertices and must not be reset.
    const int n = geometry.bones[at++];
    float wx = 0.0f, wy = 0.0f;
    for (int k = 0; k < n; ++k, ++at, ++entry) {
      const BoneWorld& b = world_[geometry.bones[at]];
      // A weighted deform has one x, y pair per influence, not per vertex, and the weight itself
      // is never deformed.
      const float x = deformed != nullptr ? deformed[2 * entry] : geometry.weights[3 * entry];
      const float y = deformed != nullptr ? deformed[2 * entry + 1] : geometry.weights[3 * entry + 1];
      const float weight = geometry.weights[3 * entry + 2];
      wx += (b.a * x + b.b * y + b.world_x) * weight;
      wy += (b.c * x + b.d * y + b.world_y) * weight;
    }
    out[v] = {wx, wy};
  }
}

// Rebuilds the vertex and coordinate arrays from the current draw order, bones, colours and
// deforms. pose_ is indexed by place in the draw order, not by slot, and needs an entry for each
// place.
void Skeleton::build_vertices() {
  const SkeletonData& d = *data_;
  vertices_.clear();
  uvs_.clear();
  for (std::size_t place = 0; place < draw_order_.size(); ++place) {
    const int slot = draw_order_[place];
    const SlotData& slot_data = d.slots[slot];
    SlotPose& pose = pose_[place];
    pose = SlotPose{};
    pose.slot = slot;
    pose.blend = slot_data.blend;
    pose.dark = slot_dark_[slot];
    pose.has_dark = slot_data.has_dark;
    pose.first_vertex = static_cast<std::uint32_t>(vertices_.size());
    // An inactive bone hides its slot's attachment, but the slot still keeps its place in pose_.
    const int index = bone_active_[slot_data.bone] ? slot_attachment_[slot] : -1;
    if (index < 0) {
      pose.light = multiply(color_, slot_color_[slot]);
      continue;
    }
    const Attachment& a = d.attachments[index];
    pose.attachment = index;
    pose.type = a.type;
    pose.light = multiply(multiply(color_, slot_color_[slot]), a.color);
    const BoneWorld& b = world_[slot_data.bone];
    switch (a.type) {
      case AttachmentType::Region:
        for (int i = 0; i < 8; i += 2) {
          const float x = a.region_offsets[i], y = a.region_offsets[i + 1];
          vertices_.push_back({b.a * x + b.b * y + b.world_x, b.c * x + b.d * y + b.world_y});
          uvs_.push_back({a.region_uvs[i], a.region_uvs[i + 1]});
        }
        pose.triangles = kQuadTriangles;
        break;
      case AttachmentType::Point:
        // A point has one vertex and no triangles; its dummy coordinate keeps uvs_ in step with
        // vertices_.
        vertices_.push_back({b.a * a.x + b.b * a.y + b.world_x, b.c * a.x + b.d * a.y + b.world_y});
        uvs_.push_back({0.0f, 0.0f});
        break;
      default: {
        // Positions, coordinates and triangles come from the geometry attachment, but colour and
        // atlas mapping from `a` itself.
        const Attachment& geometry = d.attachments[a.geometry];
        const std::size_t first = vertices_.size();
        // Within the capacity reserved for this slot: no reallocation.
        vertices_.resize(first + static_cast<std::size_t>(geometry.vertex_count));
        uvs_.resize(first + static_cast<std::size_t>(geometry.vertex_count));
        vertex_attachment_vertices(slot, a, &vertices_[first]);
        if (a.type == AttachmentType::Mesh) {
          const AtlasMapping& m = a.mapping;
          const float du = m.u2 - m.u, dv = m.v2 - m.v;
          for (int v = 0; v < geometry.vertex_count; ++v) {
            const float s = geometry.uvs[2 * v], t = geometry.uvs[2 * v + 1];
            // In a rotated atlas region s runs up from v2 and t runs along u. With u 0.5 to 0.7, v
            // 0.2 to 0.6, s 0.25 and t 0.5, the result is (0.6, 0.5); unrotated it would be (0.55,
            // 0.4).
            uvs_[first + v] = m.rotated ? glm::vec2{m.u + t * du, m.v2 - s * dv} : glm::vec2{m.u + s * du, m.v + t * dv};
          }
          pose.triangles = geometry.triangles;
        } else {
          std::fill(uvs_.begin() + static_cast<std::ptrdiff_t>(first), uvs_.end(), glm::vec2{0.0f, 0.0f});
        }
        break;
      }
    }
    pose.vertex_count = static_cast<std::uint32_t>(vertices_.size()) - pose.first_vertex;
  }
}

}  // namespace orvanta::skeleton
