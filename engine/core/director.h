// Director: runs the current scene one frame at a time. Each tick(dt):
//   1. start    of every component enabled since the last frame (once per component),
//   2. update   of every enabled component, in tree order,
//   3. late_update of every enabled component, in tree order,
//   4. the frame steps that other parts of the engine registered, stage by stage:
//      Layout (canvas fitting, widgets), Prepare (work that needs final transforms, such as
//      lighting data and shadow meshes), Render (the cameras draw); within a stage, in the order
//      they were added,
//   5. the destruction that destroy() deferred.
// A scene change asked for during a tick takes effect after step 5. The frame loop itself (who
// calls tick, with which dt) belongs to the platform layer. Single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/scene.h"

namespace orvanta::engine {

enum class FrameStage { Layout, Prepare, Render };

class Director;
using FrameStep = std::function<void(Director& director, float dt)>;

class Director {
 public:
  using StepId = std::uint32_t;

  Director();
  ~Director();  // ends the current scene
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // Ends the current scene (if any) and starts `scene`: its whole tree activates now.
  void run_scene(std::unique_ptr<Scene> scene);
  // Ends the current scene and runs none.
  void end_scene();
  Scene* scene() const { return scene_.get(); }

  // Runs one frame (see the top of this file).
  void tick(float dt);

  // Adds a step to a stage of every following frame; steps also run while no scene is loaded.
  StepId add_step(FrameStage stage, FrameStep step);
  void remove_step(StepId id);

  std::uint64_t frame_count() const { return frame_count_; }
  double total_time() const { return total_time_; }  // seconds: the sum of every tick's dt

 private:
  struct Step {
    StepId id;
    FrameStage stage;
    FrameStep run;
  };
  void switch_scene(std::unique_ptr<Scene> scene);

  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> next_scene_;
  bool scene_change_pending_ = false;
  bool ticking_ = false;
  std::vector<Step> steps_;
  StepId next_step_id_ = 1;
  std::uint64_t frame_count_ = 0;
  double total_time_ = 0;
};

}  // namespace orvanta::engine
