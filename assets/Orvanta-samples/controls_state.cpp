/*
 * Holds the arithmetic behind the controls: switch access by enum value, wrapped area steps and a
 * timed, eased camera move. Reading, setting and flipping a switch go through one mapping from
 * enum to field, so a new switch needs its case there.
 */
#include "assets/Orvanta-samples/controls_state.h"

#include <algorithm>

namespace orvanta::app {
namespace {

bool& field(DemoSwitches& s, DemoSwitch which) {
  switch (which) {
    case DemoSwitch::Lighting: return s.lighting;
    case DemoSwitch::Ambient: return s.ambient;
    case DemoSwitch::NormalMaps: return s.normal_maps;
    case DemoSwitch::Shadows: return s.shadows;
    case DemoSwitch::BudgetView: return s.budget_view;
    case DemoSwitch::DebugView: break;
  }
  return s.debug_view;
}

}  // namespace

// The cast lets reading share field() with writing; nothing is changed through it.
bool DemoSwitches::get(DemoSwitch which) const { return field(const_cast<DemoSwitches&>(*this), which); }

void DemoSwitches::set(DemoSwitch which, bool on) { field(*this, which) = on; }

bool DemoSwitches::toggle(DemoSwitch which) {
  bool& f = field(*this, which);
  f = !f;
  return f;
}

int step_area(int current, int step, int count) {
  if (count <= 0) return 0;
  // In C++ the remainder keeps the sign of the dividend: from area 0 of 8, a step of -1 gives -1,
  // and adding 8 makes it 7.
  const int k = (current + step) % count;
  return k < 0 ? k + count : k;
}

float ease_in_out(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

CameraGlide::CameraGlide(glm::vec2 from, glm::vec2 to, float seconds) : from_(from), to_(to), seconds_(seconds) {}

glm::vec2 CameraGlide::advance(float dt) {
  elapsed_ = std::min(elapsed_ + dt, seconds_);
  return position();
}

glm::vec2 CameraGlide::position() const {
  // A default glide has no duration, so this also avoids dividing 0 by 0.
  if (seconds_ <= 0) return to_;
  return from_ + (to_ - from_) * ease_in_out(elapsed_ / seconds_);
}

}  // namespace orvanta::app
