/*
 * Brings up an EGL display and an OpenGL ES 3 context in stages, each stage depending on what the
 * one before it found. The choice of display and its extensions decides whether a pbuffer is
 * needed, and that in turn decides which configs are acceptable. Handles are stored in the object
 * as soon as they exist, so an early error return releases them through the destructor.
 */
#include "engine/platform/native/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace orvanta::platform {
namespace {

// Finds a whole name in a space-separated list. A plain strstr would also accept a prefix, such as
// "EGL_KHR_image" inside "EGL_KHR_image_base", so a hit counts only between list ends or spaces;
// otherwise the search resumes one character on. A null list holds nothing.
bool has_extension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// eglGetError reports on the latest EGL call of this thread and resets it, so build this text
// before making another EGL call.
std::string egl_error_text() {
  char text[32];
  std::snprintf(text, sizeof text, "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
  return text;
}

}  // namespace

Result<std::unique_ptr<EglContext>> EglContext::create() {
  std::unique_ptr<EglContext> ctx(new EglContext());
  EGLDisplay display = EGL_NO_DISPLAY;

  // This query has no display yet; it returns null where EGL has no client extensions, which
  // has_extension takes as an empty list.
  const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (has_extension(client_extensions, "EGL_MESA_platform_surfaceless") &&
      has_extension(client_extensions, "EGL_EXT_platform_base")) {
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display) {
      display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      // A display that fails to initialise is dropped, so the default display below still gets its
      // turn.
      if (display != EGL_NO_DISPLAY && !eglInitialize(display, nullptr, nullptr)) display = EGL_NO_DISPLAY;
      if (display != EGL_NO_DISPLAY) ctx->platform_ = "surfaceless";
    }
  }
  bool need_pbuffer = false;
  if (display == EGL_NO_DISPLAY) {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
      return Error{ErrorCode::ContextError, "no EGL display could be initialised (" + egl_error_text() + ")"};
    }
    ctx->platform_ = "default display + pbuffer";
    need_pbuffer = true;
  }
  ctx->display_ = display;

  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    return Error{ErrorCode::ContextError, "EGL cannot bind the OpenGL ES API (" + egl_error_text() + ")"};
  }
  const char* display_extensions = eglQueryString(display, EGL_EXTENSIONS);
  const bool surfaceless_ok = has_extension(display_extensions, "EGL_KHR_surfaceless_context");
  // Even a surfaceless display needs the pbuffer when its contexts cannot be made current without
  // a surface.
  if (!surfaceless_ok) need_pbuffer = true;

  // The surface type is spelled out even when it is 0, because EGL would otherwise ask for window
  // support, which a headless display may lack.
  const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                   EGL_SURFACE_TYPE,    need_pbuffer ? EGL_PBUFFER_BIT : 0,
                                   EGL_RED_SIZE,        8,
                                   EGL_GREEN_SIZE,      8,
                                   EGL_BLUE_SIZE,       8,
                                   EGL_ALPHA_SIZE,      8,
                                   EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, config_attribs, &config, 1, &count) || count == 0) {
    // A null config asks for a configless context. A pbuffer cannot be created that way, so this
    // is accepted only when none is needed.
    config = nullptr;
    // Surfaceless displays may offer only configless contexts.
    if (need_pbuffer || !has_extension(display_extensions, "EGL_KHR_no_config_context")) {
      return Error{ErrorCode::ContextError, "no EGL config for OpenGL ES 3 (" + egl_error_text() + ")"};
    }
  }
  const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
  if (context == EGL_NO_CONTEXT) {
    return Error{ErrorCode::ContextError, "no OpenGL ES 3 context (" + egl_error_text() + ")"};
  }
  ctx->context_ = context;
  if (need_pbuffer) {
    const EGLint surface_attribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attribs);
    if (surface == EGL_NO_SURFACE) {
      return Error{ErrorCode::ContextError, "no pbuffer surface (" + egl_error_text() + ")"};
    }
    ctx->surface_ = surface;
  }
  if (!ctx->make_current()) {
    return Error{ErrorCode::ContextError, "the context cannot be made current (" + egl_error_text() + ")"};
  }
  return ctx;
}

// The context is released first, since EGL defers destroying whatever is still current; the
// display goes last because the other calls need it. With no display stored there is nothing to
// undo.
EglContext::~EglContext() {
  if (!display_) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_) eglDestroySurface(display_, surface_);
  if (context_) eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

bool EglContext::make_current() {
  EGLSurface surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  return eglMakeCurrent(display_, surface, surface, context_) == EGL_TRUE;
}

render::Capabilities EglContext::capabilities(render::ShaderForm form) const {
  return render::probe_capabilities(true, form == render::ShaderForm::Glsl300);
}

}  // namespace orvanta::platform
