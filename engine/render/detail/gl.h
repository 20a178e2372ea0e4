// The one place that includes the GL headers (GLES 3 natively and under Emscripten, whose
// WebGL bindings implement the same prototypes). Only .cpp files of the render layer and the
// platform backends include it; public headers stay free of GL.
#pragma once

#include <GLES3/gl3.h>

#ifndef GL_DEPTH_STENCIL_ATTACHMENT
#define GL_DEPTH_STENCIL_ATTACHMENT 0x821A
#endif
// WebGL 1 has no sized depth-stencil format; its renderbuffer format is DEPTH_STENCIL.
#ifndef GL_DEPTH_STENCIL
#define GL_DEPTH_STENCIL 0x84F9
#endif
