// What the current GL context can do, filled once at start-up by the platform layer.
//
// Shared code branches on this struct, never on #ifdef: the web platform fills it from the WebGL
// context it got (2 or the 1 fallback), the native platform from its GLES 3 context, and may force
// the WebGL 1 form on that same context so that the 1.00 shaders and the plain-uniform path run in
// native tests. probe_capabilities() needs a current context; the struct itself is plain data.
#pragma once

#include <string>

namespace orvanta::render {

// The two forms every effect is written in.
enum class ShaderForm { Glsl300, Glsl100 };

struct Capabilities {
  // GLSL ES 3.00 sources and std140 uniform buffers (the WebGL 2 form). false: GLSL ES 1.00 and
  // every block member as a plain uniform (the WebGL 1 form).
  bool webgl2 = true;
  // The context offers the ES 3 / WebGL 2 entry points (sized float formats, uniform buffers,
  // packed depth-stencil renderbuffers). true natively even when the 1.00 form is forced.
  bool es3_api = true;
  int max_texture_size = 0;
  int max_texture_units = 0;             // fragment stage texture image units
  int max_vertex_uniform_vectors = 0;
  int max_fragment_uniform_vectors = 0;
  int max_uniform_block_size = 0;        // 0 without uniform buffers
  bool float_render_targets = false;     // RGBA32F colour attachments that can be read back
  bool half_float_render_targets = false;  // RGBA16F colour attachments
  bool float_blend = false;              // blending into 32-bit float attachments
  std::string vendor, renderer, version, glsl_version;

  ShaderForm shader_form() const { return webgl2 ? ShaderForm::Glsl300 : ShaderForm::Glsl100; }
};

// Reads limits and extensions of the current context. es3_api tells which entry points exist;
// webgl2_form selects the shader form (false forces the WebGL 1 form, even on an ES 3 context).
Capabilities probe_capabilities(bool es3_api, bool webgl2_form);

// "GLSL 3.00" or "GLSL 1.00", as error messages name the forms.
const char* shader_form_name(ShaderForm form);

}  // namespace orvanta::render
