#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <cstring>

#include "engine/render/frame_profile.h"
#include "engine/render/material.h"

namespace orvanta::render {

struct RenderPipeline::CameraValues {
  glm::mat4 view;
  glm::mat4 proj;
  glm::mat4 view_proj;
  glm::vec4 position;
};

namespace {

const glm::mat4 kIdentity(1.0f);

void set_builtins(Device& device, const PassProgram& p, const glm::mat4& view, const glm::mat4& proj,
                  const glm::mat4& view_proj, const glm::vec4& position, const glm::mat4* world) {
  if (p.view_proj >= 0) device.set_uniform(p.view_proj, UniformType::Mat4, 1, &view_proj);
  if (p.view >= 0) device.set_uniform(p.view, UniformType::Mat4, 1, &view);
  if (p.proj >= 0) device.set_uniform(p.proj, UniformType::Mat4, 1, &proj);
  if (p.camera_pos >= 0) device.set_uniform(p.camera_pos, UniformType::Vec4, 1, &position);
  if (p.world >= 0) device.set_uniform(p.world, UniformType::Mat4, 1, world ? world : &kIdentity);
}

bool same_world(const std::optional<glm::mat4>& a, const std::optional<glm::mat4>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::memcmp(&*a, &*b, sizeof(glm::mat4)) == 0;
}

bool can_merge(const DrawList2D::Entry& a, const DrawList2D::Entry& b) {
  return a.item.material == b.item.material && a.item.texture == b.item.texture && a.format == b.format &&
         same_world(a.item.world, b.item.world) && a.item.blend == b.item.blend;
}

}  // namespace

RenderPipeline::~RenderPipeline() {
  device_.destroy(stream_vertices_);
  device_.destroy(stream_indices_);
}

void RenderPipeline::note(const Status& s) {
  if (!s && first_error_) first_error_ = s;
}

Status RenderPipeline::render(const Frame& frame) {
  stats_ = {};
  first_error_ = {};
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
    for (const DrawList2D::Entry& e : frame.items->entries()) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const DrawList2D::Entry* a, const DrawList2D::Entry* b) {
      return a->item.sort_order < b->item.sort_order;
    });
  }

  // While a frame is measured, the breakdown may leave one camera's pass out.
  FrameProfile* profile = FrameProfile::active();
  for (size_t i = 0; i < cameras.size(); ++i) {
    if (!profile) {
      draw_camera(*cameras[i], frame, sorted);
      continue;
    }
    if (profile->switches.skipped(static_cast<int>(i))) continue;
    const uint32_t query = profile->switches.time_cameras ? device_.begin_gpu_timer() : 0;
    draw_camera(*cameras[i], frame, sorted);
    if (query) {
      device_.end_gpu_timer();
      profile->gpu_queries.push_back({static_cast<int>(i), query});
    }
  }
  stats_.draw_calls = static_cast<uint32_t>(device_.draw_call_count() - draws_before);
  return first_error_;
}

void RenderPipeline::draw_camera(const CameraView& camera, const Frame& frame,
                                 const std::vector<const DrawList2D::Entry*>& sorted) {
  const auto [width, height] = device_.target_size(camera.target);
  if (width <= 0 || height <= 0) {
    note(Error{ErrorCode::InvalidArgument, "a camera's target has no size"});
    return;
  }
  const PixelRect rect = viewport_pixels(camera.viewport, width, height);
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
  camera_values_ = &values;
  ++stats_.cameras;

  // Mesh objects: the opaque ones, then the blended ones.
  for (const bool blended : {false, true}) {
    for (const MeshRenderObject& m : frame.meshes) {
      if (!m.mesh || !m.material || !camera.sees(m.layer)) continue;
      if (m.material->pass_state(0).blend != blended) continue;
      if (m.mesh->vertex_count() == 0) continue;
      for (int p = 0; p < m.material->pass_count(); ++p) {
        auto prog = m.material->prepare(device_, p);
        if (!prog) {
          note(prog.error());
          continue;
        }
        device_.apply_pass_state(m.material->pass_state(p));
        set_builtins(device_, **prog, values.view, values.proj, values.view_proj, values.position,
                     m.world ? &*m.world : nullptr);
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
          index_staging_.push_back(static_cast<uint16_t>(i + b.vertex_count));
        }
        b.vertex_count += e->vertex_count;
        b.index_count += e->index_count;
        ++stats_.items;
      }
    }
    if (Status s = draw_batches(); !s) note(s);
  }
  camera_values_ = nullptr;
}

Status RenderPipeline::draw_batches() {
  if (batches_.empty() || index_staging_.empty()) return {};
  auto upload = [&](BufferHandle& buffer, BufferKind kind, std::span<const std::byte> bytes) -> Status {
    if (!buffer) {
      // Start with room for a few thousand sprites; update_buffer grows it when needed.
      auto b = device_.create_buffer(kind, BufferUsage::Stream, bytes, std::max<size_t>(bytes.size(), 64 * 1024));
      if (!b) return b.error();
      buffer = *b;
      return {};
    }
    return device_.update_buffer(buffer, bytes);
  };
  if (Status s = upload(stream_vertices_, BufferKind::Vertex, vertex_staging_); !s) return s;
  if (Status s = upload(stream_indices_, BufferKind::Index, std::as_bytes(std::span<const uint16_t>(index_staging_)));
      !s) {
    return s;
  }
  const CameraValues& values = *camera_values_;
  for (const Batch& b : batches_) {
    if (b.index_count == 0) continue;
    MaterialInstance& material = *b.first->item.material;
    const std::optional<glm::mat4>& world = b.first->item.world;
    for (int p = 0; p < material.pass_count(); ++p) {
      auto prog = material.prepare(device_, p);
      if (!prog) {
        note(prog.error());
        continue;
      }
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
      device_.draw_indexed(stream_vertices_, vertex_layout(b.first->format), b.vertex_offset, stream_indices_,
                           b.index_offset, static_cast<int>(b.index_count));
    }
  }
  return {};
}

}  // namespace orvanta::render
