// Fuzz target: the project settings reader, "src/settings.json" (engine/loader/settings.h).
// Input: settings text. Property: beyond not crashing, a refusal starts "settings".
#include "engine/loader/settings.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const auto settings = loader::parse_settings(fuzz::as_text(data, size));
  if (!settings) fuzz::check(settings.message().starts_with("settings"), "a refusal names the settings", settings.message());
  return 0;
}
