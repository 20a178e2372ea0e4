// The probe's `shade` command: draws world points through the light-receiver effect and prints
// the fragment outputs.
//
//   orvanta-probe shade [--effect PATH] < request.json
//
// The request: {"form": "gl3"|"gl1", "uniforms": {name: number | [n, ...] | [[x, y, z, w], ...]},
// "textures": {name: {"width", "height", "rgba": [bytes, bottom row first]}}, "color": [r, g, b, a],
// "uv": [u, v], "points": [[x, y], ...]} and optionally "dark": [r, g, b, a] (TWO_COLORED) and
// "macros": ["TWO_COLORED" | "CC_USE_EMBEDDED_ALPHA" | "USE_ALPHA_TEST" | "FULL_CIRCLE_POINT_LIGHTS" |
// "UNTURNED_POINT_LIGHTS" | "NO_NORMAL_MAP" | "LIGHT_BUDGET_VIEW" | "LIGHT_BUDGET_OVER_LIMIT" |
// "SOFT_SHADOWS"] (FULL_CIRCLE_POINT_LIGHTS to NO_NORMAL_MAP only where they change nothing: see
// shade_harness.h; the view gives each point its count of evaluated lights as light_budget.h
// colours it). Every number must be
// finite and within float range, every size and byte a whole number in its range: a value the
// GPU cannot be given is refused, never rounded, wrapped or turned into an infinity. Prints one
// JSON array with the fragment output [r, g, b, a] of each point (null where the alpha test
// discards it). Exit status 0 on success, 2 for a malformed request or bad arguments, 1 when GL
// fails.
#pragma once

#include <string>
#include <string_view>

#include "assets/Orvanta/testing/shade_harness.h"
#include "common/result.h"

namespace orvanta::probe {

// Reads a shade request; the error is the reason a user is told.
Result<lighting::testing::ShadeRequest> read_shade_request(std::string_view text, render::ShaderForm& form);

// orvanta-probe shade, with the effect at `effect_path` (empty: the package's own).
int shade_command(const std::string& effect_path);

}  // namespace orvanta::probe
