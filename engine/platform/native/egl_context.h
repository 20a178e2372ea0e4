// Headless GL for native builds: an EGL display without a window system and a GLES 3 context.
//
// Tries Mesa's surfaceless platform first (EGL_MESA_platform_surfaceless through
// eglGetPlatformDisplayEXT), then EGL_DEFAULT_DISPLAY with a 1×1 pbuffer surface. There is no
// default framebuffer worth drawing into: draw into render textures (Device::
// set_window_render_texture makes one stand in for the window). capabilities() probes the context
// and can force the WebGL 1 form (GLSL 1.00, plain uniforms) on this same ES 3 context, so that
// native tests run both forms of every shader.
//
// Needs libEGL and libGLESv2 (Mesa's llvmpipe works without a GPU). One context per process is
// the intended use; it is current on the thread that created it.
#pragma once

#include <memory>
#include <string>

#include "engine/render/capabilities.h"
#include "common/result.h"

namespace orvanta::platform {

class EglContext {
 public:
  // Creates the display and context and makes it current.
  static Result<std::unique_ptr<EglContext>> create();
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Makes the context current on the calling thread again.
  bool make_current();
  // "surfaceless" or "default display + pbuffer".
  const std::string& platform_name() const { return platform_; }
  // Probes the context; ShaderForm::Glsl100 forces the WebGL 1 form.
  render::Capabilities capabilities(render::ShaderForm form) const;

 private:
  EglContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  std::string platform_;
};

}  // namespace orvanta::platform
