/*
 * Gathers time and frames on each update and, once the interval has passed, writes their quotient
 * to the label and starts again from zero.
 */
#include "assets/Orvanta-samples/fps_counter.h"

#include <cmath>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/renderers/label.h"

namespace orvanta::app {

std::string fps_text(int frames, float seconds) {
  // For example, 15 frames in 0.25 seconds give "FPS:60"; a zero or negative time gives 0 instead
  // of a division.
  const long rate = seconds > 0 ? std::lround(static_cast<double>(frames) / seconds) : 0;
  return "FPS:" + std::to_string(rate);
}

void FpsCounter::update(float dt) {
  elapsed_ += dt;
  ++frames_;
  // An interval of zero or less turns the rewriting off.
  if (update_interval_ <= 0 || elapsed_ < update_interval_) return;
  if (auto* label = node().get_component<engine::Label>()) label->set_string(fps_text(frames_, elapsed_));
  elapsed_ = 0;
  frames_ = 0;
}

void FpsCounter::register_class(engine::ClassRegistry& classes) {
  classes.define<FpsCounter>(kFpsCounterClassId).field("updateInterval", &FpsCounter::update_interval_);
}

}  // namespace orvanta::app
