#include "engine/skeleton/curve.h"

#include <algorithm>
#include <cmath>

namespace orvanta::skeleton {
namespace {

// One coordinate of the cubic with end points 0 and 1 and inner control values c1, c2.
double bezier(double s, double c1, double c2) {
  const double r = 1.0 - s;
  return 3.0 * r * r * s * c1 + 3.0 * r * s * s * c2 + s * s * s;
}

double bezier_slope(double s, double c1, double c2) {
  const double r = 1.0 - s;
  return 3.0 * r * r * c1 + 6.0 * r * s * (c2 - c1) + 3.0 * s * s * (1.0 - c2);
}

}  // namespace

float Curve::ease(float p) const {
  p = std::clamp(p, 0.0f, 1.0f);
  switch (kind) {
    case CurveKind::Linear: return p;
    case CurveKind::Stepped: return p >= 1.0f ? 1.0f : 0.0f;
    case CurveKind::Bezier: break;
  }
  // Newton's method inside a shrinking bracket: x(s) rises from 0 to 1, so the bracket always
  // holds the root, and a Newton step that leaves it (flat spots where the slope vanishes) falls
  // back to bisection. 40 steps halve any bracket below float precision.
  double lo = 0.0, hi = 1.0, s = p;
  for (int i = 0; i < 40; ++i) {
    const double x = bezier(s, cx1, cx2) - p;
    if (std::abs(x) < 1e-9) break;
    if (x < 0) lo = s;
    else hi = s;
    const double slope = bezier_slope(s, cx1, cx2);
    double next = slope > 1e-12 ? s - x / slope : lo - 1.0;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    s = next;
  }
  return static_cast<float>(bezier(s, cy1, cy2));
}

}  // namespace orvanta::skeleton
