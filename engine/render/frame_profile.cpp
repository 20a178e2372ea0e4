/*
 * Charges elapsed time to one running part at a time, on each scope's opening and closing. Every
 * scope remembers the part it interrupted, so nested scopes form a stack without a container.
 */
#include "engine/render/frame_profile.h"

#include <chrono>

namespace orvanta::render {

const char* cpu_part_name(CpuPart part) {
  switch (part) {
    case CpuPart::LightingUpdate: return "lighting update";
    case CpuPart::ShadowMeshes: return "shadow meshes";
    case CpuPart::Batching: return "batching";
    case CpuPart::Uploads: return "uploads";
    case CpuPart::ProgramBuilds: return "program builds";
    case CpuPart::Text: return "text";
    case CpuPart::kCount: break;
  }
  return "?";
}

FrameProfile::FrameProfile(Clock clock) : clock_(std::move(clock)) {
  if (!clock_)
    clock_ = [] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

void FrameProfile::charge_running(double now) {
  if (running_ >= 0) parts_[static_cast<std::size_t>(running_)] += now - since_;
  since_ = now;
}

// Charges the outer part before switching. With lighting from 0 to 6 ms and an upload inside it
// from 2 to 5, each gets 3.
void FrameProfile::enter(CpuPart part, Scope& scope) {
  charge_running(clock_());
  scope.outer_ = running_;
  running_ = static_cast<int>(part);
}

void FrameProfile::leave(Scope& scope) {
  charge_running(clock_());
  running_ = scope.outer_;
}

}  // namespace orvanta::render
