// FrameProfile: the CPU time of a frame split into named parts, for measurement only.
//
// Code that does a part's work opens a FrameProfile::Scope on it. While no profile is active
// (the shipped frame) a scope costs one load and one branch: nothing is timed. While one is
// active, each scope's time is charged to its part *exclusive* of the scopes opened inside it
// (an upload inside the shadow meshes counts as upload, not twice), so the parts of a frame add
// up to at most its whole time. Parts are kept per frame: begin_frame() clears them.
//
// It also carries the pass switches of the frame breakdown (which GPU work to leave out), read
// by the render pipeline only while the profile is active.
//
// What it does not do: keep history or statistics (the caller keeps frames and takes medians,
// see frame_breakdown.h), time the GPU, or work across threads (the engine is single-threaded;
// one active profile per process).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvanta::render {

class Effect;

// ProgramBuilds (compiling and linking GL programs) and Text (rasterising label text) cost
// nothing in a steady frame; they are there for the frames that start a scene.
enum class CpuPart : int { LightingUpdate, ShadowMeshes, Batching, Uploads, ProgramBuilds, Text, kCount };
inline constexpr std::size_t kCpuParts = static_cast<std::size_t>(CpuPart::kCount);
// A part's name as the breakdown prints it ("lighting update", ...).
const char* cpu_part_name(CpuPart part);

// GPU work the render pipeline leaves out of a frame, or times with GPU timer queries, while a
// profile is active.
struct PassSwitches {
  int skip_camera = -1;                   // the n-th enabled camera in drawing order (-1: none)
  const Effect* skip_items_of = nullptr;  // 2D items whose material is of this effect
  bool time_cameras = false;              // a query around each camera's pass
  bool skipped(int camera_index) const { return camera_index == skip_camera; }
};

// A GPU timer query the pipeline began in the frame, around the n-th camera's pass.
struct GpuQuery {
  int camera = -1;
  uint32_t query = 0;
};

class FrameProfile {
 public:
  using Clock = std::function<double()>;  // milliseconds, monotonic

  // clock defaults to std::chrono::steady_clock.
  explicit FrameProfile(Clock clock = {});

  // The active profile, null while nothing measures.
  static FrameProfile* active() { return active_; }
  // Makes this profile the active one (null: none).
  static void activate(FrameProfile* profile) { active_ = profile; }

  void begin_frame() {
    parts_.fill(0.0);
    gpu_queries.clear();
  }
  // Milliseconds charged to `part` since begin_frame().
  double ms(CpuPart part) const { return parts_[static_cast<std::size_t>(part)]; }

  PassSwitches switches;
  std::vector<GpuQuery> gpu_queries;  // begun this frame, for the caller to read once finished

  // Charges the time until its end to `part` on the active profile, if any.
  class Scope {
   public:
    explicit Scope(CpuPart part) : profile_(active_) {
      if (profile_) profile_->enter(part, *this);
    }
    ~Scope() {
      if (profile_) profile_->leave(*this);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class FrameProfile;
    FrameProfile* profile_;
    int outer_ = -1;  // the part that was running when this scope opened
  };

 private:
  void enter(CpuPart part, Scope& scope);
  void leave(Scope& scope);
  void charge_running(double now);

  static inline FrameProfile* active_ = nullptr;
  Clock clock_;
  std::array<double, kCpuParts> parts_{};
  int running_ = -1;  // the part now being charged (-1: none)
  double since_ = 0;  // when it began being charged
};

}  // namespace orvanta::render
