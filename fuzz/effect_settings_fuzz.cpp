// Fuzz target: the compiled effect settings reader, "src/effect.bin"
// (engine/loader/effect_settings.h). Input: the file's bytes. Property: a file that reads writes
// back to the same bytes (the format leaves no byte free).
#include "engine/loader/effect_settings.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const auto settings = loader::parse_effect_settings({data, size});
  if (!settings) {
    fuzz::check(settings.message().starts_with("effect.bin: "), "a refusal names the file", settings.message());
    return 0;
  }
  const std::vector<std::uint8_t> written = loader::write_effect_settings(*settings);
  fuzz::check(written == std::vector<std::uint8_t>(data, data + size), "a file read writes back the same bytes");
  return 0;
}
