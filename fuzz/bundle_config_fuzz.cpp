// Fuzz target: the bundle configuration reader, "assets/<bundle>/config.json"
// (engine/loader/bundle_config.h), for the bundles "main" and "internal".
// Input: configuration text. Properties: a configuration read is the bundle it was fetched for,
// and holds every uuid that its paths, scenes and native files name.
#include "engine/loader/bundle_config.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  for (std::string_view name : {"main", "internal"}) {
    const auto config = loader::parse_bundle_config(fuzz::as_text(data, size), name);
    if (!config) {
      fuzz::check(config.message().starts_with("bundle "), "a refusal names the bundle", config.message());
      continue;
    }
    fuzz::check(config->name == name, "a configuration is the bundle it was fetched for");
    for (const auto& path : config->paths) fuzz::check(config->holds(path.uuid), "a path's uuid is held", path.uuid);
    for (const auto& scene : config->scenes) fuzz::check(config->holds(scene.uuid), "a scene's uuid is held", scene.uuid);
    for (const auto& native : config->natives)
      fuzz::check(config->holds(native.uuid), "a native file's uuid is held", native.uuid);
  }
  return 0;
}
