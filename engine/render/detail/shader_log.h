// Turns a GL compiler log into lines that name the effect file, its line and the pass.
//
// Pure text work, no GL: understands the two log dialects this engine meets, Mesa's
// "0:12(5): error: ..." and ANGLE's (Chromium's WebGL) "ERROR: 0:12: ...". Lines of any other
// shape are kept, prefixed with the file and context.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/render/device.h"

namespace orvanta::render::detail {

// The file line of line `source_line` (from 1) of a source: file_lines[source_line − 1] where
// file_lines is given (past its end counted on from its last entry), else first_line +
// source_line − 1.
int source_file_line(std::span<const int> file_lines, int first_line, int source_line);

// Every non-empty log line as "file:line: context: message".
std::string format_shader_log(std::string_view log, const ShaderOrigin& origin);

}  // namespace orvanta::render::detail
