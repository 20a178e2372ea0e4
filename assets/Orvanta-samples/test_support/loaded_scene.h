// Test support for the demonstration's tests in the running scene: LoadedScene, a fixture that
// opens the native engine at 600 × 450 window pixels (half the design size) on the built front
// end and runs the stored launch scene, its first frame drawn.
//
// With DemoMotion::Stopped the demonstration's own motion (its moving lights and characters) is
// switched off before that frame, so that two pictures of one state are alike.
// Does not: click or press keys (each test's fixture does, as a user would), or build the front
// end: where web-mobile/ holds no build, the test is skipped with the reason.
// Needs GoogleTest, the native engine, and ORVANTA_WEB_MOBILE (the front end's folder).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_behaviours.h"
#include "engine/core/scene.h"
#include "engine/platform/native/native_engine.h"

namespace orvanta::testing {

enum class DemoMotion { Running, Stopped };

class LoadedScene : public ::testing::Test {
 protected:
  static constexpr int kWidth = 600, kHeight = 450;

  explicit LoadedScene(DemoMotion motion = DemoMotion::Running) : motion_(motion) {}

  void SetUp() override {
    if (!std::filesystem::exists(std::string(ORVANTA_WEB_MOBILE) + "/src/settings.json"))
      GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
    auto engine = platform::NativeEngine::open(ORVANTA_WEB_MOBILE, kWidth, kHeight, app::demo_application());
    ASSERT_TRUE(engine) << engine.message();
    engine_ = std::move(*engine);
    auto scene = engine_->load_launch_scene();
    ASSERT_TRUE(scene) << scene.message();
    run(std::move(*scene));
  }

  // Runs `scene` in place of the current one and draws its first frame.
  void run(std::unique_ptr<engine::Scene> scene) {
    engine_->run(std::move(scene));
    if (motion_ == DemoMotion::Stopped) app::set_demo_behaviours_enabled(engine_->scene()->root(), false);
    ASSERT_TRUE(engine_->frame());
  }

  std::unique_ptr<platform::NativeEngine> engine_;

 private:
  DemoMotion motion_;
};

}  // namespace orvanta::testing
