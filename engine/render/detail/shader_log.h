// Turns a GL compiler log into lines that name the effect file, its line and the pass.
//
// Pure text work, no GL: understands the two log dialects this engine meets, Mesa's
// "0:12(5): error: ..." and ANGLE's (Chromium's WebGL) "ERROR: 0:12: ...". Lines of any other
// shape are kept, prefixed with the file and context.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/device.h"

namespace orvanta::render::detail {

// Every non-empty log line as "file:line: context: message".
std::string format_shader_log(std::string_view log, const ShaderOrigin& origin);

}  // namespace orvanta::render::detail
