/*
 * Gets the page a current WebGL context and records what it can do. WebGL 2 is tried first, then
 * WebGL 1; the winner is made current, its extensions are switched on, and only then is it probed,
 * because the probe reads whichever context is current. The size query later needs nothing but the
 * handle kept in the result.
 */
#include "engine/platform/web/gl_context.h"

#include <emscripten/html5.h>

#include <string>

namespace orvanta::platform {
namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE try_create(const char* selector, int major) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = major;
  attrs.minorVersion = 0;
  attrs.antialias = EM_FALSE;
  attrs.alpha = EM_TRUE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.premultipliedAlpha = EM_TRUE;
  // The browser may drop the canvas contents once they are shown, so a frame cannot build on the
  // pixels of the one before.
  attrs.preserveDrawingBuffer = EM_FALSE;
  // Extensions are enabled one by one below, so that Capabilities say exactly what is on.
  attrs.enableExtensionsByDefault = EM_FALSE;
  return emscripten_webgl_create_context(selector, &attrs);
}

}  // namespace

Result<WebGlContext> create_web_gl_context(const char* canvas_selector) {
  WebGlContext out;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = try_create(canvas_selector, 2);
  out.webgl_version = 2;
  // Emscripten returns a positive handle on success, and zero or a negative error code otherwise.
  if (handle <= 0) {
    handle = try_create(canvas_selector, 1);
    out.webgl_version = 1;
  }
  if (handle <= 0) {
    return Error{ErrorCode::ContextError,
                         std::string("no WebGL context on the canvas '") + canvas_selector + "'"};
  }
  if (emscripten_webgl_make_context_current(handle) != EMSCRIPTEN_RESULT_SUCCESS) {
    return Error{ErrorCode::ContextError, "the WebGL context cannot be made current"};
  }
  const bool webgl2 = out.webgl_version == 2;
  if (webgl2) {
    // The results of these calls are ignored, so a browser without one of the extensions still
    // gets its context. They must come before the probe, which would otherwise miss them.
    emscripten_webgl_enable_extension(handle, "EXT_color_buffer_float");
    emscripten_webgl_enable_extension(handle, "EXT_color_buffer_half_float");
    emscripten_webgl_enable_extension(handle, "EXT_float_blend");
  } else {
    // What the 1.00 form of the effects relies on beyond core WebGL 1.
    emscripten_webgl_enable_extension(handle, "OES_element_index_uint");
    emscripten_webgl_enable_extension(handle, "OES_standard_derivatives");
    emscripten_webgl_enable_extension(handle, "EXT_blend_minmax");
  }
  out.handle = static_cast<intptr_t>(handle);
  out.caps = render::probe_capabilities(webgl2, webgl2);
  return out;
}

void web_drawing_buffer_size(const WebGlContext& context, int& width, int& height) {
  emscripten_webgl_get_drawing_buffer_size(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context.handle), &width,
                                           &height);
}

}  // namespace orvanta::platform
