// FrameRateLog: the measurement behind the frame-rate log. The frame loop tells it when each frame
// began (by the loop's own clock) and how long the engine worked on it; it counts the frames over
// windows of one second and, as a frame closes a window, answers that window's report: the frame
// rate over it and the mean work of one of its frames.
//
// A window opens at the start of its first frame and holds every frame that begins before a
// second has passed; the frame that begins after that closes it and opens the next. A clock that
// goes back (a loop restarted) starts a fresh window without a report.
// Does not: write anything (the platform does, in the form of common/frame_rate_line.h), or read
// a clock itself. Pure.
#pragma once

#include <optional>

namespace orvanta::engine {

struct FrameRateReport {
  double fps = 0;       // frames per second over the window
  double frame_ms = 0;  // mean milliseconds of work per frame
};

class FrameRateLog {
 public:
  static constexpr double kWindowMs = 1000;

  // A frame that began at `start_ms` and took `work_ms` of the engine's time; the report of the
  // window that it closes, if it closes one.
  std::optional<FrameRateReport> add(double start_ms, double work_ms);

 private:
  double window_start_ms_ = 0;
  int frames_ = 0;  // in the open window; 0: none open yet
  double work_ms_ = 0;
};

}  // namespace orvanta::engine
