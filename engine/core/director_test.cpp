// The frame: scripts' update, then late_update, then the registered steps stage by stage, then
// deferred destruction; scene changes asked for mid-frame wait for the frame's end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::engine {
namespace {

using Log = std::vector<std::string>;

// Logs its hooks into a log owned by the test. Each test declares the log before the Director, so
// it is still alive when the Director's destructor ends the scene and on_destroy writes once more.
class Script : public Component {
 public:
  Script(std::string tag, Log* log) : tag_(std::move(tag)), log_(log) {}
  std::function<void()> on_update;

 protected:
  void update(float dt) override {
    // Whole milliseconds keep the expected text exact: 0.016f gives "16".
    log_->push_back(tag_ + ".update " + std::to_string(static_cast<int>(dt * 1000)));
    if (on_update) on_update();
  }
  void late_update(float) override { log_->push_back(tag_ + ".lateUpdate"); }
  void on_destroy() override { log_->push_back(tag_ + ".onDestroy"); }

 private:
  std::string tag_;
  Log* log_;
};

// The pointer handed out through `script` is borrowed from the scene and dangles once that scene
// has ended.
std::unique_ptr<Scene> scene_with_script(const std::string& tag, Log* log, Script** script = nullptr) {
  auto scene = std::make_unique<Scene>(tag);
  Script& s = scene->root().create_child("n").add_component<Script>(tag, log);
  if (script) *script = &s;
  return scene;
}

// Render is added first yet logs last, while the two Layout steps keep the order in which they
// were added.
TEST(Director, RunsStepsAfterTheScriptsInStageOrderNotRegistrationOrder) {
  Log log;
  Director director;
  director.add_step(FrameStage::Render, [&](Director&, float) { log.push_back("render"); });
  director.add_step(FrameStage::Layout, [&](Director&, float) { log.push_back("layout"); });
  director.add_step(FrameStage::Prepare, [&](Director&, float) { log.push_back("prepare"); });
  director.add_step(FrameStage::Layout, [&](Director&, float) { log.push_back("layout 2"); });
  director.run_scene(scene_with_script("s", &log));
  director.tick(0.016f);
  EXPECT_EQ(log, (Log{"s.update 16", "s.lateUpdate", "layout", "layout 2", "prepare", "render"}));
  EXPECT_EQ(director.frame_count(), 1u);
  // Compared with a tolerance because 0.016f widened to double is not exactly 0.016.
  EXPECT_NEAR(director.total_time(), 0.016, 1e-6);
}

TEST(Director, StepsRunWithoutAScene) {
  int renders = 0;
  Director director;
  director.add_step(FrameStage::Render, [&](Director& d, float) { renders += d.scene() == nullptr; });
  director.tick(0.016f);
  EXPECT_EQ(renders, 1);
}

TEST(Director, StepAddedOrRemovedMidFrameTakesEffectNextFrame) {
  Log log;
  Director director;
  Director::StepId second = 0;
  Director::StepId first = director.add_step(FrameStage::Layout, [&](Director& d, float) {
    log.push_back("first");
    // Step ids begin at 1, so 0 means "not added yet" and the step is added only once. It lands
    // behind the step count already taken for Layout, and the later stages skip it, so it first
    // runs in the second tick.
    if (second == 0) second = d.add_step(FrameStage::Layout, [&](Director&, float) { log.push_back("second"); });
  });
  director.add_step(FrameStage::Render, [&](Director& d, float) {
    log.push_back("render");
    // In the second tick this id is already gone, and removing it again changes nothing.
    d.remove_step(first);
  });
  director.tick(0.016f);
  director.tick(0.016f);
  EXPECT_EQ(log, (Log{"first", "render", "second", "render"}));
}

TEST(Director, SceneChangeAskedForDuringUpdateWaitsForTheFrameEnd) {
  Log log;
  Director director;
  Script* old_script = nullptr;
  director.run_scene(scene_with_script("old", &log, &old_script));
  director.add_step(FrameStage::Render, [&](Director& d, float) { log.push_back("render " + d.scene()->name()); });
  // The new scene is built here but only kept until the tick ends, so the old script still gets
  // its late_update and the render step still sees "old". The new script has no on_update, so no
  // further change follows.
  old_script->on_update = [&] { director.run_scene(scene_with_script("new", &log)); };
  director.tick(0.016f);
  director.tick(0.016f);
  EXPECT_EQ(log, (Log{"old.update 16", "old.lateUpdate", "render old", "old.onDestroy", "new.update 16",
                      "new.lateUpdate", "render new"}));
}

}  // namespace
}  // namespace orvanta::engine
