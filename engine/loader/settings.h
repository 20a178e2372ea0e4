// Project settings: the values of "src/settings.json" that the engine itself acts on. The page's
// module "cc" reads the same file for what happens in JavaScript (script packages, the bundles to
// preload, the download limit); this reader covers what the C++ engine needs.
//
// A key that is absent takes the engine's default (the member initialisers below); a key that is
// present with a value of the wrong kind is an error naming its path:
//   settings: screen.designResolution.height: expected a positive number, got "900"
// Pure parsing: no GL, no browser.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/ui/screen_fit.h"

namespace orvanta::loader {

struct CustomLayer {
  std::string name;
  int bit = 0;
};

struct SplashSettings {
  double total_time_ms = 2000;
  float display_ratio = 1;                   // logo height = 0.185 × screen height × ratio
  std::array<float, 4> background{0, 0, 0, 1};  // RGBA, 0 to 1, as stored
  std::string logo_data_uri;                 // "data:image/png;base64,..." or empty (no logo)
};

struct ProjectSettings {
  engine::DesignResolution design{1200, 900, engine::ResolutionPolicy::FixedHeight};
  bool exact_fit_screen = true;
  std::vector<CustomLayer> custom_layers;
  bool webgl_antialias = false;              // engine.macros.ENABLE_WEBGL_ANTIALIAS
  std::vector<std::string> builtin_assets;   // uuids that bundle "internal" must hold
  std::vector<std::string> preload_bundles;
  std::vector<std::string> project_bundles;
  std::string launch_scene;                  // "db://assets/....scene"
  std::string effect_settings_path = "src/effect.bin";
  int download_max_concurrency = 15;
  bool show_fps = false;                     // profiling.showFPS (the engine has no overlay to show)
  SplashSettings splash;
};

// The height of the splash logo as a fraction of the screen height, at display ratio 1.
inline constexpr float kSplashLogoHeight = 0.185f;

Result<ProjectSettings> parse_settings(std::string_view text);

}  // namespace orvanta::loader
