/*
 * Settles the open window before counting the new frame, so a frame that closes one window is
 * counted in the next.
 */
#include "engine/core/frame_rate_log.h"

namespace orvanta::engine {

std::optional<FrameRateReport> FrameRateLog::add(double start_ms, double work_ms) {
  std::optional<FrameRateReport> report;
  const double elapsed = start_ms - window_start_ms_;
  // 60 frames from 0 ms, closed at 1020 ms, report about 58.8 fps.
  if (frames_ > 0 && elapsed >= kWindowMs) {
    report = FrameRateReport{frames_ * 1000.0 / elapsed, work_ms_ / frames_};
    frames_ = 0;
  } else if (frames_ > 0 && elapsed < 0) {
    frames_ = 0;
  }
  if (frames_ == 0) {
    window_start_ms_ = start_ms;
    work_ms_ = 0;
  }
  ++frames_;
  work_ms_ += work_ms > 0 ? work_ms : 0;
  return report;
}

}  // namespace orvanta::engine
