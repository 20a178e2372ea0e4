// FpsCounter: rewrites its node's label with the frame rate, "FPS:" and a whole number, once every
// updateInterval seconds: the frames counted over that time divided by it. Until the first
// rewrite the label keeps its stored text ("FPS:0" in the demonstration).
//
// Stored field: updateInterval (float, seconds, 0.25). Needs a cc.Label on its node; without one
// it counts and shows nothing.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace orvanta::engine {
class ClassRegistry;
}

namespace orvanta::app {

inline constexpr const char* kFpsCounterClassId = "FpsCounter";

// The text for `frames` frames drawn in `seconds` (the rate rounded to a whole number).
std::string fps_text(int frames, float seconds);

class FpsCounter : public engine::Component {
 public:
  float update_interval() const { return update_interval_; }

  void update(float dt) override;

  static void register_class(engine::ClassRegistry& classes);

 private:
  float update_interval_ = 0.25f;
  float elapsed_ = 0;
  int frames_ = 0;
};

}  // namespace orvanta::app
