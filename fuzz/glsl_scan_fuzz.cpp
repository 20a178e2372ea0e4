// Fuzz target: the scan of GLSL uniform declarations (engine/render/detail/glsl_scan.h).
// Input: a GLSL source. Properties: a refusal reads "line N: ..." with N inside the source;
// every array taken is within kMaxArraySize.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/render/detail/glsl_scan.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const std::string_view source = fuzz::as_text(data, size);
  const auto decls = render::detail::scan_glsl_uniforms(source);
  if (!decls) {
    const std::string& message = decls.message();
    fuzz::check(message.starts_with("line "), "a refusal names its line", message);
    const long line = std::strtol(message.c_str() + 5, nullptr, 10);
    const long lines = 1 + static_cast<long>(std::count(source.begin(), source.end(), '\n'));
    fuzz::check(line >= 1 && line <= lines, "a refusal names a line of the source", message);
    return 0;
  }
  auto check_members = [](const std::vector<render::UniformDecl>& members) {
    for (const auto& m : members)
      fuzz::check(m.array_size <= render::detail::kMaxArraySize, "an array is within kMaxArraySize", m.name);
  };
  check_members(decls->uniforms);
  for (const auto& block : decls->blocks) check_members(block.members);
  return 0;
}
