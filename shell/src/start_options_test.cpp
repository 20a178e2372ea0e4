/*
 * Checks the parser on argument lists and then the effect of options on a context from
 * build_app_context. The context tests take the grant as built for their baseline, and compare its
 * size and single commands before and after. That way they notice a command too many as well as a
 * missing one.
 */
#include "shell/src/start_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta {
namespace {

StartOptions read(std::vector<const char*> args) {
  // The parser starts at index 1, so a program name has to fill index 0 or the first argument
  // would be skipped.
  args.insert(args.begin(), "orvanta");
  return read_start_options(static_cast<int>(args.size()), args.data());
}

TEST(StartOptions, OnlyTheExactSwitchTurnsTheFrameRateLogOn) {
  const struct {
    std::vector<const char*> args;
    bool log_frame_rate;
  } cases[] = {
      {{}, false},
      {{"--log-fps"}, true},
      {{"--unknown", "--log-fps", "file.txt"}, true},
      // Not the switch: ignored, as every argument the shell does not know.
      {{"--log-fps=1"}, false},
      {{"-log-fps"}, false},
      {{"log-fps"}, false},
      {{"--LOG-FPS"}, false},
  };
  for (const auto& c : cases) {
    // The joined arguments only label a failing case.
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    EXPECT_EQ(read(c.args).log_frame_rate, c.log_frame_rate) << joined;
  }
}

TEST(StartOptions, TheFrameRateLogOpensEveryStartPageWithItsQueryAndGrantsItsCommandToMainOnly) {
  AppContext context = build_app_context();
  const auto before = context.grant.allowed.size();
  // Were the command granted from the start, the check after applying the option would prove
  // nothing.
  ASSERT_FALSE(context.grant.allows("main", "log:frame-rate"));

  apply_start_options(StartOptions{.log_frame_rate = true, .scene = {}}, context);
  // Without a window the loop below would pass having checked nothing.
  ASSERT_FALSE(context.config.windows.empty());
  for (const WindowRecord& w : context.config.windows) {
    EXPECT_EQ(w.start_page, "index.html");
    EXPECT_EQ(w.start_query, "log-fps");
  }
  EXPECT_TRUE(context.grant.allows("main", "log:frame-rate"));
  // The capability is bound to the main window, so another label gains nothing.
  EXPECT_FALSE(context.grant.allows("other", "log:frame-rate"));
  EXPECT_FALSE(context.grant.allows("main", "log:write"));
  EXPECT_EQ(context.grant.allowed.size(), before + 1) << "one command more, nothing else";
  // New sets are appended, so the one just added is the last.
  EXPECT_EQ(context.grant.permission_sets.back(), "log:allow-frame-rate");

  // Applied twice, the grant still holds the command once.
  apply_start_options(StartOptions{.log_frame_rate = true, .scene = {}}, context);
  // The second call finds the same window pattern and command and adds neither.
  EXPECT_EQ(context.grant.allowed.size(), before + 1);
}

TEST(StartOptions, WithoutTheSwitchTheContextStaysAsBuilt) {
  AppContext context = build_app_context();
  const auto allowed = context.grant.allowed.size();
  apply_start_options(StartOptions{}, context);
  for (const WindowRecord& w : context.config.windows) EXPECT_EQ(w.start_query, "");
  EXPECT_EQ(context.grant.allowed.size(), allowed);
  EXPECT_FALSE(context.grant.allows("main", "log:frame-rate"));
}

TEST(StartOptions, ASceneFileOpensThePageWithTheSceneQueryBesideTheFrameRateLog) {
  EXPECT_EQ(read({"--scene", "saved.scene"}).scene, "saved.scene");
  // Each --scene overwrites the path stored by the one before.
  EXPECT_EQ(read({"--scene", "a", "--scene", "b"}).scene, "b") << "the last counts";
  EXPECT_EQ(read({"--scene"}).scene, "") << "no file after it: ignored";
  // An empty file name counts as none, because an empty path is how StartOptions says that no
  // scene was given.
  EXPECT_EQ(read({"--scene", ""}).scene, "");
  // Arguments are compared whole, so the form with "=" matches no switch.
  EXPECT_EQ(read({"--scene=saved.scene"}).scene, "");

  const struct {
    StartOptions options;
    std::string_view query;
  } cases[] = {
      {{.log_frame_rate = false, .scene = "s.scene"}, "scene=shell"},
      {{.log_frame_rate = true, .scene = "s.scene"}, "log-fps&scene=shell"},
      {{.log_frame_rate = false, .scene = ""}, ""},
  };
  for (const auto& c : cases) {
    // Each case builds its own context; a shared one would carry grants and queries over from the
    // case before.
    AppContext context = build_app_context();
    apply_start_options(c.options, context);
    EXPECT_EQ(context.start_scene, c.options.scene);
    for (const WindowRecord& w : context.config.windows) EXPECT_EQ(w.start_query, c.query) << c.options.scene;
    // Only a run given a scene file may read it, and only from the main window.
    EXPECT_EQ(context.grant.allows("main", "scene:start-scene"), !c.options.scene.empty()) << c.options.scene;
    // Holds for every case, with a scene file or without.
    EXPECT_FALSE(context.grant.allows("other", "scene:start-scene"));
  }
}

}  // namespace
}  // namespace orvanta
