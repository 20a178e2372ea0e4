/*
 * Turns the settings text into one ProjectSettings value. parse_settings parses the document and
 * walks its sections in a fixed order, all of them filling the same result, which starts out with
 * the defaults. An absent section or key leaves its defaults in place, and the first wrong value
 * ends the read with an error, so a partly filled result never reaches the caller. The section
 * readers keep references into the parsed JSON, which therefore has to stay alive until the last
 * section is read.
 */
#include "engine/loader/settings.h"

#include "engine/loader/internal/json_read.h"

namespace orvanta::loader {
namespace {

using detail::Json;
using detail::ObjectReader;

Status read_engine(const ObjectReader& engine, ProjectSettings& out) {
  // The has() test must come before raw(), which looks the key up with at() and would throw on an
  // absent one.
  if (engine.has("customLayers")) {
    const Json& list = engine.raw("customLayers");
    if (!list.is_array()) return engine.error("customLayers", "expected a list, got " + detail::quote(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      // ObjectReader builds paths from keys alone, so the list index is added by hand: element 0
      // without a name reports "settings: engine.customLayers[0].name: missing".
      const std::string where = engine.path("customLayers") + "[" + std::to_string(i) + "]";
      if (!list[i].is_object()) return Error{where + ": expected an object {\"name\": ..., \"bit\": ...}"};
      const ObjectReader layer(list[i], where);
      CustomLayer l;
      std::int64_t bit = 0;
      ORVANTA_LOADER_TRY(layer.get("name", l.name, true));
      // The range check, 0 to 19, comes before the cast to int below, so the narrowing loses
      // nothing. A bit of 20 is refused.
      ORVANTA_LOADER_TRY(layer.get_int("bit", 0, 19, bit, true));
      l.bit = static_cast<int>(bit);
      out.custom_layers.push_back(std::move(l));
    }
  }
  auto macros = engine.object("macros");
  if (!macros) return Error{macros.error()};
  ORVANTA_LOADER_TRY(macros->get("ENABLE_WEBGL_ANTIALIAS", out.webgl_antialias));
  ORVANTA_LOADER_TRY(engine.get_strings("builtinAssets", out.builtin_assets));
  return {};
}

Status read_assets(const ObjectReader& assets, ProjectSettings& out) {
  if (assets.has("preloadBundles")) {
    const Json& list = assets.raw("preloadBundles");
    if (!list.is_array()) return assets.error("preloadBundles", "expected a list, got " + detail::quote(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = assets.path("preloadBundles") + "[" + std::to_string(i) + "]";
      if (!list[i].is_object()) return Error{where + ": expected an object {\"bundle\": name}"};
      std::string name;
      ORVANTA_LOADER_TRY(ObjectReader(list[i], where).get("bundle", name, true));
      out.preload_bundles.push_back(std::move(name));
    }
  }
  ORVANTA_LOADER_TRY(assets.get_strings("projectBundles", out.project_bundles));
  // Starts from the default because get_int leaves the variable alone when the key is absent: 15
  // goes in and 15 comes back out.
  std::int64_t limit = out.download_max_concurrency;
  ORVANTA_LOADER_TRY(assets.get_int("downloadMaxConcurrency", 1, 1000, limit));
  out.download_max_concurrency = static_cast<int>(limit);
  return {};
}

Status read_screen(const ObjectReader& screen, ProjectSettings& out) {
  ORVANTA_LOADER_TRY(screen.get("exactFitScreen", out.exact_fit_screen));
  auto design = screen.object("designResolution");
  if (!design) return Error{design.error()};
  // These locals start from the defaults, so {"height": 600} alone keeps the width of 1200 and the
  // default policy. out.design is replaced only after every check has passed.
  double width = out.design.width, height = out.design.height;
  std::int64_t policy = static_cast<std::int64_t>(out.design.policy);
  ORVANTA_LOADER_TRY(design->get("width", width));
  ORVANTA_LOADER_TRY(design->get("height", height));
  ORVANTA_LOADER_TRY(design->get_int("policy", 0, 4, policy));
  // raw("width") would throw on an absent key, but a width of 0 or less can only come from the
  // document, since the default is positive. The same holds for the height.
  if (width <= 0) return design->error("width", "expected a positive number, got " + detail::quote(design->raw("width")));
  if (height <= 0)
    return design->error("height", "expected a positive number, got " + detail::quote(design->raw("height")));
  // The policy is tested twice: get_int limits the code to 0 to 4, then this lookup refuses codes
  // within that range that the engine does not support, such as 1.
  auto known = engine::resolution_policy_from_code(static_cast<int>(policy));
  if (!known) return design->error("policy", known.message());
  out.design = {static_cast<float>(width), static_cast<float>(height), *known};
  return {};
}

Status read_splash(const ObjectReader& splash, ProjectSettings& out) {
  double total = out.splash.total_time_ms, ratio = out.splash.display_ratio;
  ORVANTA_LOADER_TRY(splash.get("totalTime", total));
  ORVANTA_LOADER_TRY(splash.get("displayRatio", ratio));
  // A duration of 0 passes, while a ratio of 0 does not.
  if (total < 0) return splash.error("totalTime", "expected a duration of 0 ms or more");
  if (ratio <= 0) return splash.error("displayRatio", "expected a positive number");
  out.splash.total_time_ms = total;
  out.splash.display_ratio = static_cast<float>(ratio);
  auto logo = splash.object("logo");
  if (!logo) return Error{logo.error()};
  ORVANTA_LOADER_TRY(logo->get("base64", out.splash.logo_data_uri));
  // rfind from position 0 can match only at the very start, so this is a prefix test. An empty
  // string, the default, passes and means no logo.
  if (!out.splash.logo_data_uri.empty() && out.splash.logo_data_uri.rfind("data:image/png;base64,", 0) != 0)
    return logo->error("base64", "expected a \"data:image/png;base64,\" URI");
  auto background = splash.object("background");
  if (!background) return Error{background.error()};
  auto color = background->object("color");
  if (!color) return Error{color.error()};
  const char* keys[] = {"x", "y", "z", "w"};
  for (int i = 0; i < 4; ++i) {
    // Each component starts from its default, so a color of {"x": 0.5} gives 0.5, 0, 0, 1.
    // Components are fractions, not bytes: x = 4 is refused.
    double c = out.splash.background[static_cast<std::size_t>(i)];
    ORVANTA_LOADER_TRY(color->get(keys[i], c));
    if (c < 0 || c > 1) return color->error(keys[i], "expected a number from 0 to 1");
    out.splash.background[static_cast<std::size_t>(i)] = static_cast<float>(c);
  }
  return {};
}

}  // namespace

// The first error wins: a document with a bad engine value and a bad screen value reports only the
// engine one.
Result<ProjectSettings> parse_settings(std::string_view text) {
  auto json = detail::parse_document(text, "settings");
  if (!json) return Error{json.error()};
  if (!json->is_object()) return Error{"settings: expected an object, got " + detail::quote(*json)};
  // The root flag makes paths read "settings: screen" rather than "settings.screen".
  const ObjectReader top(*json, "settings", true);
  ProjectSettings out;

  auto engine = top.object("engine");
  if (!engine) return Error{engine.error()};
  ORVANTA_LOADER_TRY(read_engine(*engine, out));
  auto assets = top.object("assets");
  if (!assets) return Error{assets.error()};
  ORVANTA_LOADER_TRY(read_assets(*assets, out));
  auto launch = top.object("launch");
  if (!launch) return Error{launch.error()};
  ORVANTA_LOADER_TRY(launch->get("launchScene", out.launch_scene));
  auto screen = top.object("screen");
  if (!screen) return Error{screen.error()};
  ORVANTA_LOADER_TRY(read_screen(*screen, out));
  auto rendering = top.object("rendering");
  if (!rendering) return Error{rendering.error()};
  ORVANTA_LOADER_TRY(rendering->get("effectSettingsPath", out.effect_settings_path));
  auto splash = top.object("splashScreen");
  if (!splash) return Error{splash.error()};
  ORVANTA_LOADER_TRY(read_splash(*splash, out));
  auto profiling = top.object("profiling");
  if (!profiling) return Error{profiling.error()};
  ORVANTA_LOADER_TRY(profiling->get("showFPS", out.show_fps));
  return out;
}

}  // namespace orvanta::loader
