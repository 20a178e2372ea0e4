// RenderPipeline: draws a frame's cameras in ascending priority into their targets.
//
// For each enabled camera (ties in priority keep the order given): bind its target and viewport,
// clear colour / depth / stencil as its clear flags say (inside the viewport only), then draw what
// its visibility includes: the opaque mesh objects, then the blended mesh objects, then the 2D
// items by ascending sort order (ties in submission order). A mesh counts as opaque when its
// material's first pass does not blend; a mesh whose box lies wholly outside the camera's view is
// left out (it would reach no pixel). There is one path for every camera: no intermediate
// target, no tone mapping.
//
// A camera on a render texture that asks for it (CameraView::skip_unchanged) is left out when a
// signature of everything its pass would draw — its view and target size, and the content serial,
// material values and pass state of each mesh and item it sees — equals that of its last pass
// into that target, and the Device says nothing has been bound to draw there since. The signature
// is a 64-bit hash: cheap beside a pass, and a false match is as likely as a collision of such.
//
// It owns the stream buffers that 2D items are uploaded into, a pair per camera in drawing order;
// a camera's batched vertices and indices are uploaded only when they differ from what its
// buffers already hold (a still scene uploads nothing). A draw that fails
// (a shader that does not compile, say) is skipped; render() goes on and returns the first error.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "common/result.h"

namespace orvanta::render {

struct Frame {
  std::span<const CameraView> cameras;
  const DrawList2D* items = nullptr;
  std::span<const MeshRenderObject> meshes;
};

struct RenderStats {
  uint32_t cameras = 0;     // cameras drawn
  uint32_t kept = 0;        // cameras left out because their target already held their pass
  uint32_t draw_calls = 0;  // GL draw calls issued
  uint32_t items = 0;       // 2D items drawn (over all cameras)
  uint32_t meshes = 0;      // mesh objects drawn (over all cameras)
};

class RenderPipeline {
 public:
  explicit RenderPipeline(Device& device) : device_(device) {}
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  // Draws the frame (see the contract above).
  Status render(const Frame& frame);
  // Counts of the last render() call.
  const RenderStats& stats() const { return stats_; }

 private:
  struct Batch {
    const DrawList2D::Entry* first = nullptr;
    size_t vertex_offset = 0;  // bytes into the stream vertex buffer
    size_t index_offset = 0;   // bytes into the stream index buffer
    uint32_t vertex_count = 0;
    uint32_t index_count = 0;
  };

  // What a camera's pass drew last into a render texture, and the target's bind count after it.
  struct KeptPass {
    RenderTargetHandle target;
    uint64_t binds = 0;
    uint64_t signature = 0;
  };

  // The buffers one camera's 2D items go into, and the bytes last uploaded there.
  struct Stream {
    BufferHandle vertices, indices;
    std::vector<std::byte> vertex_bytes;
    std::vector<uint16_t> index_values;
  };

  void draw_camera(const CameraView& camera, const Frame& frame, const std::vector<const DrawList2D::Entry*>& sorted,
                   Stream& stream);
  uint64_t pass_signature(const CameraView& camera, const Frame& frame,
                          const std::vector<const DrawList2D::Entry*>& sorted) const;
  Status draw_batches(Stream& stream);
  void note(const Status& s);

  Device& device_;
  std::vector<Stream> streams_;  // by the camera's place in drawing order
  std::vector<std::byte> vertex_staging_;
  std::vector<uint16_t> index_staging_;
  std::vector<Batch> batches_;
  std::vector<KeptPass> kept_;
  RenderStats stats_;
  Status first_error_;
  // Per-camera values for the built-in uniforms.
  struct CameraValues;
  const CameraValues* camera_values_ = nullptr;
};

}  // namespace orvanta::render
