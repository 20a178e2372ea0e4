// Frame breakdown: the figures of a per-frame cost breakdown and the arithmetic that makes them.
//
// A breakdown is rows of (side, component, ms per frame, method): the CPU parts that
// FrameProfile times, the whole frame, and GPU costs, found by leaving a pass out and, where the
// context has them, by GPU timer queries. A GPU cost found by leaving a pass out is the median, over
// frames run in pairs (the whole frame, then the same frame without that pass), of the
// difference of the two frame times; pairing cancels the drift of a busy machine between frames,
// and a pass costs nothing less than zero, so a negative median reads as 0.
//
// What it does not do: run frames or time anything (EngineHost::frame_breakdown does), print
// tables (the tools do, from breakdown_json()).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvanta::render {

struct BreakdownRow {
  std::string side;       // "CPU", "frame", "GPU, pass off" or "GPU, timer"
  std::string component;  // "lighting update", "camera pass: CameraGame", ...
  double ms = 0;          // per frame, median over the frames measured
  std::string method;     // how the figure was found
};

// The median of `values` (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values);
// A pass's cost from paired frame times (with[i] and without[i] are one pair): the median of
// the differences, at least 0. Pairs beyond the shorter span are ignored.
double pass_off_cost(std::span<const double> with, std::span<const double> without);
// The rows as a JSON array of {"side", "component", "ms", "method"}.
std::string breakdown_json(std::span<const BreakdownRow> rows);
// A breakdown that could not be made, as JSON: {"error": message}.
std::string breakdown_error_json(const std::string& message);

}  // namespace orvanta::render
