// The page's GL context: WebGL 2 on the canvas "#GameCanvas", WebGL 1 when the browser offers no
// WebGL 2, both without antialiasing (the lighting reads exact texels and the drawing surface is
// single-sampled). Fills the render layer's Capabilities from what it got.
//
// Web build only (Emscripten's html5.h); the header itself includes no Emscripten header.
#pragma once

#include <cstdint>

#include "engine/render/capabilities.h"
#include "common/result.h"

namespace orvanta::platform {

struct WebGlContext {
  intptr_t handle = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  int webgl_version = 0;  // 2 or 1
  render::Capabilities caps;
};

// Creates the context on the canvas, makes it current and probes it.
Result<WebGlContext> create_web_gl_context(const char* canvas_selector = "#GameCanvas");

// The canvas's drawing-buffer size in pixels.
void web_drawing_buffer_size(const WebGlContext& context, int& width, int& height);

}  // namespace orvanta::platform
