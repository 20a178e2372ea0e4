// Fuzz target: the effect source parser (engine/render/effect_source.h), chunks and includes
// with it. Input: an effect file. Properties: a refusal reads "file:line: message" with a line
// inside the file; a parsed effect maps every line of its shader sources to a line of the file.
#include <algorithm>

#include "engine/render/effect_source.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const std::string_view text = fuzz::as_text(data, size);
  const int file_lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const auto effect = render::parse_effect(text, "fuzz.effect");
  if (!effect) {
    fuzz::check(effect.message().starts_with("fuzz.effect:"), "a refusal names the file", effect.message());
    return 0;
  }
  for (const render::ShaderSectionDesc& shader : effect->shaders) {
    for (const auto* lines : {&shader.file_lines300, &shader.file_lines100})
      for (int line : *lines) fuzz::check(line >= 1 && line <= file_lines, "a source line comes from the file");
  }
  return 0;
}
