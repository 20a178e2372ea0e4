// The line of the frame-rate log, as the page writes it to its console and the shell to its
// standard output: "fps 59.8 frame 4.2 ms" — the frames shown per second over the last second,
// then the mean milliseconds that the engine spent on one of them, each with one decimal. One
// form for both, so that a tool reads either the same way.
//
// Does not: measure anything (engine/core/frame_rate_log.h does), or check its numbers: callers
// pass finite values from 0 to kMaxFrameRateValue. Pure, header-only. Shared by the engine and the
// shell.
#pragma once

#include <cstdio>
#include <string>

namespace orvanta {

// The largest number either field takes: a frame rate or a frame time past it is no measurement.
inline constexpr double kMaxFrameRateValue = 1e6;

// "fps <rate> frame <milliseconds> ms".
inline std::string frame_rate_line(double fps, double frame_ms) {
  char text[64];
  std::snprintf(text, sizeof text, "fps %.1f frame %.1f ms", fps, frame_ms);
  return text;
}

}  // namespace orvanta
