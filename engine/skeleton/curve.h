// The easing between two keys of an animation timeline: linear, stepped, or a cubic Bézier from
// (0, 0) to (1, 1) with the control points (cx1, cy1) and (cx2, cy2), x being the fraction of the
// time between the keys and y the fraction of the value change.
//
// The Bézier is solved exactly (x(s) = p for s, then y(s)), not approximated by linear pieces. The
// reader keeps cx1 and cx2 within [0, 1], so x(s) never falls and the solution is unique; nothing
// here allocates or fails. Pure: no GL, no platform header.
#pragma once

#include <cstdint>

namespace orvanta::skeleton {

enum class CurveKind : std::uint8_t { Linear, Stepped, Bezier };

struct Curve {
  CurveKind kind = CurveKind::Linear;
  float cx1 = 0.0f, cy1 = 0.0f, cx2 = 1.0f, cy2 = 1.0f;

  // The eased fraction of the value change at time fraction p (clamped to [0, 1]).
  float ease(float p) const;
};

}  // namespace orvanta::skeleton
