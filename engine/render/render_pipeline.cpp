/*
 * Turns a frame's cameras, meshes and 2D items into device calls, and avoids work whose result is
 * already in place. render() orders cameras and items once, then for each camera either keeps the
 * target as it is, when pass_signature() and the bind count match the last record, or calls
 * draw_camera(). That clears, draws the meshes, merges neighbouring items into batches in the
 * staging vectors and hands them to draw_batches(), which uploads and draws them. The staging
 * vectors, the batches and camera_values_ are shared scratch state, valid for one camera at a
 * time. Errors go through note(), so one failed draw does not stop the rest. The filters in
 * pass_signature() and draw_camera() have to agree, or a kept target could show an outdated
 * picture.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/render/frame_profile.h"
#include "engine/render/material.h"

namespace orvanta::render {

// Computed once per camera by draw_camera and read again by draw_batches, so meshes and items are
// drawn with the same matrices.
struct RenderPipeline::CameraValues {
  glm::mat4 view;
  glm::mat4 proj;
  glm::mat4 view_proj;
  glm::vec4 position;
};

namespace {

const glm::mat4 kIdentity(1.0f);

// A negative location means the program has no such uniform, and it is skipped. A null world
// uploads the identity, since leaving the uniform alone would let the matrix of an earlier draw
// with this program stay in force.
void set_builtins(Device& device, const PassProgram& p, const glm::mat4& view, const glm::mat4& proj,
                  const glm::mat4& view_proj, const glm::vec4& position, const glm::mat4* world) {
  if (p.view_proj >= 0) device.set_uniform(p.view_proj, UniformType::Mat4, 1, &view_proj);
  if (p.view >= 0) device.set_uniform(p.view, UniformType::Mat4, 1, &view);
  if (p.proj >= 0) device.set_uniform(p.proj, UniformType::Mat4, 1, &proj);
  if (p.camera_pos >= 0) device.set_uniform(p.camera_pos, UniformType::Vec4, 1, &position);
  if (p.world >= 0) device.set_uniform(p.world, UniformType::Mat4, 1, world ? world : &kIdentity);
}

// Compares bits, not numbers: 0.0 and -0.0 count as different, and so do an absent world and an
// explicit identity. Either case only costs a merge, never a wrong picture.
bool same_world(const std::optional<glm::mat4>& a, const std::optional<glm::mat4>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::memcmp(&*a, &*b, sizeof(glm::mat4)) == 0;
}

// A batch is drawn with the material, texture, format, world and blend of its first entry, so
// whatever draw_batches reads from that entry has to be compared here.
bool can_merge(const DrawList2D::Entry& a, const DrawList2D::Entry& b) {
  return a.item.material == b.item.material && a.item.texture == b.item.texture && a.format == b.format &&
         same_world(a.item.world, b.item.world) && a.item.blend == b.item.blend;
}

// A 64-bit running hash of the bytes fed to it, eight at a time.
class Signature {
 public:
  void add_bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    // The words are copied out with memcpy because the data may not be aligned for a 64-bit read.
    // Twelve bytes, for example, give one mixed word, and the other four are shifted into a tail
    // that starts as 12.
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      mix(word);
    }
    uint64_t tail = size;  // the length too, so that a shorter run never equals a longer one
    for (; i < size; ++i) tail = (tail << 8) | bytes[i];
    mix(tail);
  }
  template <typename T>
  void add(const T& value) {
    // Padding bytes have no defined value, so hashing them could give two equal structs different
    // signatures and redraw an unchanged pass.
    static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>,
                  "hash padded structs field by field");
    add_bytes(&value, sizeof value);
  }
  uint64_t value() const { return h_; }

 private:
  // Each step depends on the hash so far, so the order of the values counts as well as the values.
  // Unsigned overflow simply wraps.
  void mix(uint64_t word) {
    h_ ^= word + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
    h_ = (h_ ^ (h_ >> 31)) * 0xBF58476D1CE4E5B9ull;
  }
  uint64_t h_ = 0x243F6A8885A308D3ull;
};

void add_blend(Signature& sig, const BlendChannel& c) {
  sig.add(c.src);
  sig.add(c.dst);
  sig.add(c.op);
}

// The id and version stand for the material's values, which are not read here. The pass states are
// fed field by field, so that no padding gets into the hash.
void add_material(Signature& sig, const MaterialInstance& m) {
  sig.add(m.id());
  sig.add(m.version());
  for (int p = 0; p < m.pass_count(); ++p) {
    const PassState& s = m.pass_state(p);
    sig.add(s.blend);
    add_blend(sig, s.color);
    add_blend(sig, s.alpha);
    sig.add(s.write_mask);
    sig.add(s.cull);
    sig.add(s.depth_test);
    sig.add(s.depth_write);
    sig.add(s.depth_func);
  }
}

void add_world(Signature& sig, const std::optional<glm::mat4>& world) {
  // The flag goes in even when there is no matrix, so that an absent world is itself part of the
  // hash.
  sig.add(world.has_value());
  if (world) sig.add_bytes(&*world, sizeof(glm::mat4));
}

// Whether none of the mesh can reach a pixel of a view: its box lies wholly beyond one edge of
// clip space. Such a mesh is neither drawn nor part of a pass's signature.
bool outside_view(const PositionMesh& mesh, const std::optional<glm::mat4>& world, const glm::mat4& view_proj) {
  const glm::mat4 m = world ? view_proj * *world : view_proj;
  const glm::vec3 lo = mesh.bounds_min(), hi = mesh.bounds_max();
  bool left = true, right = true, below = true, above = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the low or high side of each axis: i = 5 (binary 101) takes hi.x, lo.y
    // and hi.z.
    const glm::vec4 c = m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f);
    left = left && c.x < -c.w;
    right = right && c.x > c.w;
    below = below && c.y < -c.w;
    above = above && c.y > c.w;
  }
  return left || right || below || above;
}

}  // namespace

// Frees the buffers through the device reference, so the device must outlive the pipeline.
RenderPipeline::~RenderPipeline() {
  for (Stream& stream : streams_) {
    device_.destroy(stream.vertices);
    device_.destroy(stream.indices);
  }
}

void RenderPipeline::note(const Status& s) {
  // Stores a failure only while the status is still ok, so later errors never replace the first
  // one.
  if (!s && first_error_) first_error_ = s;
}

Status RenderPipeline::render(const Frame& frame) {
  stats_ = {};
  first_error_ = {};
  // An error left over in the device is taken before any drawing and so becomes the first error.
  // No pass of this call is then recorded as kept.
  note(device_.take_deferred_error());
  // The device's counter keeps running across frames, so the frame's own count is the difference
  // taken at the end.
  const uint64_t draws_before = device_.draw_call_count();

  std::vector<const CameraView*> cameras;
  for (const CameraView& c : frame.cameras) {
    if (c.enabled) cameras.push_back(&c);
  }
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const CameraView* a, const CameraView* b) { return a->priority < b->priority; });

  std::vector<const DrawList2D::Entry*> sorted;
  if (frame.items) {
    const FrameProfile::Scope measured(CpuPart::Batching);
    // The pointers refer into the caller's draw list, which has to stay unchanged until render()
    // returns.
    for (const DrawList2D::Entry& e : frame.items->entries()) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const DrawList2D::Entry* a, const DrawList2D::Entry* b) {
      return a->item.sort_order < b->item.sort_order;
    });
  }

  // While a frame is measured, the breakdown may leave one camera's pass out.
  FrameProfile* profile = FrameProfile::active();
  for (size_t i = 0; i < cameras.size(); ++i) {
    const CameraView& camera = *cameras[i];
    // The index is the place among the enabled cameras after sorting, not the place in
    // frame.cameras. A camera left out here keeps its stream and any record of its last pass.
    if (profile && profile->switches.skipped(static_cast<int>(i))) continue;
    KeptPass* kept = nullptr;
    uint64_t signature = 0;
    if (camera.skip_unchanged && camera.target) {
      signature = pass_signature(camera, frame, sorted);
      auto found =
          std::find_if(kept_.begin(), kept_.end(), [&](const KeptPass& k) { return k.target == camera.target; });
      if (found != kept_.end() && found->signature == signature &&
          found->binds == device_.target_binds(camera.target)) {
        ++stats_.kept;
        continue;
      }
      kept = found != kept_.end() ? &*found : &kept_.emplace_back();
      kept->target = camera.target;
      kept->binds = 0;  // until the pass has drawn without an error
    }
    // note() drops later errors, so once one is stored there is no telling whether this pass
    // failed too. Such a pass is not recorded, even if it drew correctly.
    const bool clean = first_error_.ok();
    const uint32_t query = profile && profile->switches.time_cameras ? device_.begin_gpu_timer() : 0;
    // Grown before the reference is taken, since resizing may move the streams. Indexing by i,
    // kept cameras included, leaves each later camera with the buffers it had before.
    if (streams_.size() <= i) streams_.resize(i + 1);
    draw_camera(camera, frame, sorted, streams_[i]);
    if (query) {
      device_.end_gpu_timer();
      profile->gpu_queries.push_back({static_cast<int>(i), query});
    }
    // A pass that failed is drawn again next frame, so that its error is told again.
    if (kept && clean && first_error_.ok()) {
      // Read after drawing, because the pass itself binds the target; an earlier count would not
      // match next time.
      kept->binds = device_.target_binds(camera.target);
      kept->signature = signature;
    }
  }
  // Targets that no longer exist keep no record.
  std::erase_if(kept_, [&](const KeptPass& k) { return device_.target_binds(k.target) == 0; });
  stats_.draw_calls = static_cast<uint32_t>(device_.draw_call_count() - draws_before);
  return first_error_;
}

uint64_t RenderPipeline::pass_signature(const CameraView& camera, const Frame& frame,
                                        const std::vector<const DrawList2D::Entry*>& sorted) const {
  Signature sig;
  sig.add(camera.ortho_half_height);
  sig.add(camera.near_plane);
  sig.add(camera.far_plane);
  // A glm vector of floats does not meet the assertion in add(), so its bytes are fed directly.
  sig.add_bytes(&camera.position, sizeof camera.position);
  sig.add(camera.rotation_z);
  sig.add(camera.visibility);
  sig.add(camera.clear_flags);
  sig.add_bytes(&camera.clear_color, sizeof camera.clear_color);
  sig.add(camera.clear_depth);
  sig.add(camera.clear_stencil);
  sig.add(camera.target.id);
  sig.add(camera.viewport.x);
  sig.add(camera.viewport.y);
  sig.add(camera.viewport.width);
  sig.add(camera.viewport.height);
  // The size is fed as well as the handle, so that a target with the same id but another size is
  // drawn again.
  const auto [width, height] = device_.target_size(camera.target);
  sig.add(width);
  sig.add(height);
  const PixelRect rect = viewport_pixels(camera.viewport, width, height);
  // Must equal the matrix draw_camera uses, or the two would cull different meshes. The height is
  // held to at least 1 because this runs before draw_camera rejects an empty viewport.
  const glm::mat4 view_proj =
      camera.projection_matrix(static_cast<float>(rect.width) / static_cast<float>(std::max(rect.height, 1))) *
      camera.view_matrix();
  // These are the mesh filters of draw_camera. The content serial stands in for the vertex data,
  // which is not hashed.
  for (const MeshRenderObject& m : frame.meshes) {
    if (!m.mesh || !m.material || !camera.sees(m.layer)) continue;
    if (m.mesh->vertex_count() == 0 || outside_view(*m.mesh, m.world, view_proj)) continue;
    sig.add(m.mesh->content_serial());
    add_material(sig, *m.material);
    add_world(sig, m.world);
  }
  const FrameProfile* profile = FrameProfile::active();
  const Effect* left_out = profile ? profile->switches.skip_items_of : nullptr;
  if (frame.items) {
    const std::span<const std::byte> vertices = frame.items->vertex_bytes();
    const std::span<const uint16_t> indices = frame.items->indices();
    for (const DrawList2D::Entry* e : sorted) {
      if (!camera.sees(e->item.layer)) continue;
      // Items the profile leaves out are not hashed, so switching them off or on changes the
      // signature and the pass is drawn again.
      if (left_out && &e->item.material->effect() == left_out) continue;
      add_material(sig, *e->item.material);
      sig.add(e->item.texture.id);
      sig.add(e->format);
      add_world(sig, e->item.world);
      sig.add(e->item.blend.has_value());
      if (e->item.blend) {
        add_blend(sig, e->item.blend->color);
        add_blend(sig, e->item.blend->alpha);
      }
      const size_t stride = vertex_layout(e->format).stride;
      // The contents are hashed but not the offsets, so an entry that merely sits elsewhere in the
      // list's storage gives the same value.
      sig.add_bytes(vertices.data() + e->vertex_offset, static_cast<size_t>(e->vertex_count) * stride);
      sig.add_bytes(indices.data() + e->index_offset, e->index_count * sizeof(uint16_t));
    }
  }
  return sig.value();
}

void RenderPipeline::draw_camera(const CameraView& camera, const Frame& frame,
                                 const std::vector<const DrawList2D::Entry*>& sorted, Stream& stream) {
  const auto [width, height] = device_.target_size(camera.target);
  if (width <= 0 || height <= 0) {
    note(Error{ErrorCode::InvalidArgument, "a camera's target has no size"});
    return;
  }
  const PixelRect rect = viewport_pixels(camera.viewport, width, height);
  // A viewport without pixels is no error: the pass ends quietly, before anything is bound,
  // cleared or counted.
  if (rect.width <= 0 || rect.height <= 0) return;
  device_.bind_target(camera.target, rect);
  ClearValues clear;
  clear.bits = camera.clear_flags & ClearFlags::SOLID_COLOR;
  clear.color = {camera.clear_color.r, camera.clear_color.g, camera.clear_color.b, camera.clear_color.a};
  clear.depth = camera.clear_depth;
  clear.stencil = camera.clear_stencil;
  device_.clear(clear, rect);

  CameraValues values;
  values.view = camera.view_matrix();
  values.proj = camera.projection_matrix(static_cast<float>(rect.width) / static_cast<float>(rect.height));
  values.view_proj = values.proj * values.view;
  values.position = glm::vec4(camera.position, 1.0f);
  // Points at a local variable, so it is valid only during this call and is reset at the end. The
  // early returns above come before it is set.
  camera_values_ = &values;
  ++stats_.cameras;

  // Mesh objects: the opaque ones, then the blended ones.
  for (const bool blended : {false, true}) {
    for (const MeshRenderObject& m : frame.meshes) {
      if (!m.mesh || !m.material || !camera.sees(m.layer)) continue;
      // The first pass decides for the whole material, so each mesh is drawn in exactly one of the
      // two rounds. Within a round the frame's order stands; nothing is sorted by depth.
      if (m.material->pass_state(0).blend != blended) continue;
      if (m.mesh->vertex_count() == 0 || outside_view(*m.mesh, m.world, values.view_proj)) continue;
      for (int p = 0; p < m.material->pass_count(); ++p) {
        auto prog = m.material->prepare(device_, p);
        if (!prog) {
          note(prog.error());
          // Only this pass is dropped; the material's other passes are still drawn and the mesh
          // still counts in the stats.
          continue;
        }
        device_.apply_pass_state(m.material->pass_state(p));
        set_builtins(device_, **prog, values.view, values.proj, values.view_proj, values.position,
                     m.world ? &*m.world : nullptr);
        // A mesh has no item texture. Without this call, the texture of an earlier draw could
        // still be bound to the unit.
        if ((*prog)->sprite_texture_unit >= 0) device_.bind_texture((*prog)->sprite_texture_unit, {});
        if (m.mesh->index_count() > 0) {
          device_.draw_indexed(m.mesh->vertex_buffer(), position_layout(), 0, m.mesh->index_buffer(), 0,
                               static_cast<int>(m.mesh->index_count()));
        } else {
          device_.draw(m.mesh->vertex_buffer(), position_layout(), 0, static_cast<int>(m.mesh->vertex_count()));
        }
      }
      ++stats_.meshes;
    }
  }

  if (frame.items && !sorted.empty()) {
    const std::span<const std::byte> source = frame.items->vertex_bytes();
    const std::span<const uint16_t> source_indices = frame.items->indices();
    const FrameProfile* profile = FrameProfile::active();
    const Effect* left_out = profile ? profile->switches.skip_items_of : nullptr;
    {
      const FrameProfile::Scope measured(CpuPart::Batching);  // the merging, not the draws
      batches_.clear();
      vertex_staging_.clear();
      index_staging_.clear();
      for (const DrawList2D::Entry* e : sorted) {
        if (!camera.sees(e->item.layer)) continue;
        if (left_out && &e->item.material->effect() == left_out) continue;
        // Only the last batch is a candidate, which keeps the sort order: materials A, B, A make
        // three batches. The limit keeps rebased indices within 16 bits: 16,383 quads of four
        // vertices make 65,532, and one more would reach 65,536, so it opens a new batch.
        const bool merge = !batches_.empty() && can_merge(*batches_.back().first, *e) &&
                           batches_.back().vertex_count + e->vertex_count <= 65535;
        if (!merge) {
          Batch b;
          b.first = e;
          b.vertex_offset = vertex_staging_.size();
          b.index_offset = index_staging_.size() * sizeof(uint16_t);
          batches_.push_back(b);
        }
        Batch& b = batches_.back();
        const size_t stride = vertex_layout(e->format).stride;
        const auto bytes = source.subspan(e->vertex_offset, static_cast<size_t>(e->vertex_count) * stride);
        vertex_staging_.insert(vertex_staging_.end(), bytes.begin(), bytes.end());
        for (uint16_t i : source_indices.subspan(e->index_offset, e->index_count)) {
          // Indices count from the entry's own first vertex, so they are moved up by the vertices
          // already in the batch: for a second quad, 0 to 3 become 4 to 7. The count must
          // therefore be raised only after this loop.
          index_staging_.push_back(static_cast<uint16_t>(i + b.vertex_count));
        }
        b.vertex_count += e->vertex_count;
        b.index_count += e->index_count;
        ++stats_.items;
      }
    }
    // A failed upload costs this camera its items, while the meshes already drawn stay and the
    // next cameras go on.
    if (Status s = draw_batches(stream); !s) note(s);
  }
  camera_values_ = nullptr;
}

Status RenderPipeline::draw_batches(Stream& stream) {
  // Nothing is uploaded here, so the stream's copies still describe what its buffers hold.
  if (batches_.empty() || index_staging_.empty()) return {};
  auto upload = [&](BufferHandle& buffer, BufferKind kind, std::span<const std::byte> bytes) -> Status {
    if (!buffer) {
      // Start with room for a few thousand sprites; update_buffer grows it when needed.
      auto b = device_.create_buffer(kind, BufferUsage::Stream, bytes, std::max<size_t>(bytes.size(), 64 * 1024));
      if (!b) return b.error();
      // Stored only on success, so after a failed creation the handle stays empty and the next
      // upload tries to create the buffer again.
      buffer = *b;
      return {};
    }
    return device_.update_buffer(buffer, bytes);
  };
  if (stream.vertex_bytes != vertex_staging_) {
    stream.vertex_bytes.clear();  // unknown until the upload has succeeded
    if (Status s = upload(stream.vertices, BufferKind::Vertex, vertex_staging_); !s) return s;
    // A copy, because the staging vector is refilled for the next camera while this one is
    // compared against in the next frame.
    stream.vertex_bytes = vertex_staging_;
  }
  if (stream.index_values != index_staging_) {
    stream.index_values.clear();
    if (Status s = upload(stream.indices, BufferKind::Index, std::as_bytes(std::span<const uint16_t>(index_staging_)));
        !s) {
      return s;
    }
    stream.index_values = index_staging_;
  }
  const CameraValues& values = *camera_values_;
  for (const Batch& b : batches_) {
    if (b.index_count == 0) continue;
    MaterialInstance& material = *b.first->item.material;
    const std::optional<glm::mat4>& world = b.first->item.world;
    // Passes run over the whole batch, not item by item: ten merged items with a two-pass material
    // take two draw calls, and the second pass starts after the first has drawn all ten.
    for (int p = 0; p < material.pass_count(); ++p) {
      auto prog = material.prepare(device_, p);
      if (!prog) {
        note(prog.error());
        continue;
      }
      // A copy, so that an item's blend override does not change the material for other batches.
      // The override applies to every pass and turns blending on even where the pass has it off.
      PassState state = material.pass_state(p);
      if (const std::optional<BlendOverride>& blend = b.first->item.blend) {
        state.blend = true;
        state.color = blend->color;
        state.alpha = blend->alpha;
      }
      device_.apply_pass_state(state);
      set_builtins(device_, **prog, values.view, values.proj, values.view_proj, values.position,
                   world ? &*world : nullptr);
      if ((*prog)->sprite_texture_unit >= 0) device_.bind_texture((*prog)->sprite_texture_unit, b.first->item.texture);
      // The byte offset makes the batch's first vertex number 0, which is what the rebased indices
      // expect, and lets batches of different formats share one buffer.
      device_.draw_indexed(stream.vertices, vertex_layout(b.first->format), b.vertex_offset, stream.indices,
                           b.index_offset, static_cast<int>(b.index_count));
    }
  }
  return {};
}

}  // namespace orvanta::render
