#include "engine/core/director.h"

#include <algorithm>

#include "engine/core/internal/lifecycle.h"

namespace orvanta::engine {

using detail::Lifecycle;

Director::Director() = default;

Director::~Director() { switch_scene(nullptr); }

void Director::run_scene(std::unique_ptr<Scene> scene) {
  if (ticking_) {
    next_scene_ = std::move(scene);
    scene_change_pending_ = true;
    return;
  }
  switch_scene(std::move(scene));
}

void Director::end_scene() { run_scene(nullptr); }

void Director::switch_scene(std::unique_ptr<Scene> scene) {
  if (scene_) {
    scene_->end();
    scene_.reset();
  }
  scene_ = std::move(scene);
  if (scene_) scene_->launch(this);
}

void Director::tick(float dt) {
  ticking_ = true;
  if (scene_) {
    Node& root = scene_->root();
    Lifecycle::start_pending(root);
    Lifecycle::update(root, dt);
    Lifecycle::late_update(root, dt);
  }
  for (FrameStage stage : {FrameStage::Layout, FrameStage::Prepare, FrameStage::Render}) {
    // By index and up to the count at the start: steps added now run from the next frame.
    const std::size_t count = steps_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (steps_[i].stage != stage || !steps_[i].run) continue;
      FrameStep run = steps_[i].run;  // a step may remove itself while it runs
      run(*this, dt);
    }
  }
  std::erase_if(steps_, [](const Step& s) { return !s.run; });
  if (scene_) scene_->purge_destroyed();
  ++frame_count_;
  total_time_ += dt;
  ticking_ = false;
  if (scene_change_pending_) {
    scene_change_pending_ = false;
    switch_scene(std::move(next_scene_));
  }
}

Director::StepId Director::add_step(FrameStage stage, FrameStep step) {
  const StepId id = next_step_id_++;
  steps_.push_back({id, stage, std::move(step)});
  return id;
}

void Director::remove_step(StepId id) {
  for (Step& s : steps_)
    if (s.id == id) s.run = nullptr;  // erased after the frame, so indices stay valid mid-tick
  if (!ticking_) std::erase_if(steps_, [](const Step& s) { return !s.run; });
}

}  // namespace orvanta::engine
