// GL implementation of Device: GLES 3 natively and WebGL 2, GLES 2-class calls for WebGL 1.
// Which entry points it may use is decided by Capabilities::es3_api, never by #ifdef.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/render/detail/gl.h"
#include "engine/render/detail/shader_log.h"
#include "engine/render/device.h"
#include "engine/render/frame_profile.h"

namespace orvanta::render {
namespace {

// Handle ids: low 20 bits index + 1, high 12 bits generation.
constexpr uint32_t kIndexBits = 20;
// Twenty one-bits, 0xFFFFF. The stored index is one higher than the slot's, so that id 0 stays
// free to mean "no handle".
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

// Slots are reused through free_, and a slot's generation counts its removals, so an id from
// before a removal stops matching. The first add gives id 1 (generation 0, slot 0); after its
// removal the next add reuses slot 0 with generation 1 and gives 0x100001, while get(1) compares
// generation 1 with 0 and returns nullptr. A pointer from get lasts only until the next add, which
// may move the slots.
template <typename T>
class Pool {
 public:
  uint32_t add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.alive = true;
    s.value = std::move(value);
    return ((s.generation & 0xFFF) << kIndexBits) | (index + 1);
  }
  // The null id and an index past the end are turned away before a slot is touched; a removed or
  // reused slot then fails the alive or the generation test.
  T* get(uint32_t id) {
    const uint32_t index = (id & kIndexMask);
    if (index == 0 || index > slots_.size()) return nullptr;
    Slot& s = slots_[index - 1];
    if (!s.alive || (s.generation & 0xFFF) != (id >> kIndexBits)) return nullptr;
    return &s.value;
  }
  // Shares the lookup above, which itself changes nothing in the pool.
  const T* get(uint32_t id) const { return const_cast<Pool*>(this)->get(id); }
  // Frees the slot, not the GL object: the destroy methods delete that first, because resetting
  // the value to T{} wipes its GL name. A stale id is ignored, so a slot cannot enter free_ twice.
  void remove(uint32_t id) {
    if (!get(id)) return;
    Slot& s = slots_[(id & kIndexMask) - 1];
    s.alive = false;
    s.value = T{};
    ++s.generation;
    free_.push_back((id & kIndexMask) - 1);
  }
  // Visits live values in slot order. f must not add to the pool, since that could move slots_
  // under the loop.
  template <typename F>
  void for_each(F&& f) {
    for (Slot& s : slots_) {
      if (s.alive) f(s.value);
    }
  }

 private:
  struct Slot {
    T value{};
    // Survives the removal that resets value; old ids are recognised by it.
    uint32_t generation = 0;
    bool alive = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// What the device remembers of a texture, so that sizes and formats can be checked without asking
// GL.
struct TextureRec {
  GLuint gl = 0;
  int width = 0, height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  // Set for the colour texture of a render texture. destroy(TextureHandle) refuses such a texture,
  // because the framebuffer still uses it; it goes when its target is destroyed.
  bool owned_by_target = false;
};

// The colour attachment is held as a handle into the texture pool, so it can be sampled like any
// other texture. depth_stencil stays 0 when no such attachment was asked for.
struct TargetRec {
  GLuint fbo = 0;
  GLuint depth_stencil = 0;
  TextureHandle color;
  int width = 0, height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  uint64_t binds = 0;  // times bound for drawing
};

// target is kept because updates must bind the buffer to the same point it was created on: WebGL
// refuses to bind an index buffer as a vertex buffer. size is the number of bytes allocated, not
// the number written.
struct BufferRec {
  GLuint gl = 0;
  GLenum target = GL_ARRAY_BUFFER;
  GLenum usage = GL_STATIC_DRAW;
  size_t size = 0;
};

// The reflection is taken once, after linking, so later lookups by name need no driver query.
struct ProgramRec {
  GLuint gl = 0;
  ProgramInfo info;
};

// With no default label, a compiler can warn when a new enumerator lacks its case. The return
// after the switch is reached only by a value outside the enum; the two functions below are built
// the same way.
GLenum gl_blend_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

GLenum gl_blend_op(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;  // WebGL 1: EXT_blend_minmax, same values
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum gl_compare(CompareFunc f) {
  switch (f) {
    case CompareFunc::Never: return GL_NEVER;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::NotEqual: return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    case CompareFunc::Always: return GL_ALWAYS;
  }
  return GL_LESS;
}

// The inverse direction, for reflection. Types without a counterpart, such as bool or cube
// samplers, give nullopt, and reflect then marks the uniform as unsupported instead of failing the
// program.
std::optional<UniformType> from_gl_type(GLenum type) {
  switch (type) {
    case GL_FLOAT: return UniformType::Float;
    case GL_FLOAT_VEC2: return UniformType::Vec2;
    case GL_FLOAT_VEC3: return UniformType::Vec3;
    case GL_FLOAT_VEC4: return UniformType::Vec4;
    case GL_FLOAT_MAT4: return UniformType::Mat4;
    case GL_INT: return UniformType::Int;
    case GL_SAMPLER_2D: return UniformType::Sampler2D;
    default: return std::nullopt;
  }
}

const char* format_name(TextureFormat f) {
  switch (f) {
    case TextureFormat::RGBA8: return "RGBA8";
    case TextureFormat::RGBA16F: return "RGBA16F";
    case TextureFormat::RGBA32F: return "RGBA32F";
  }
  return "?";
}

// A power of two has a single bit set, which v − 1 clears: 64 & 63 is 0, but 96 & 95 is 64. The
// test v > 0 keeps out 0, which would otherwise pass.
bool is_power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

// At least four digits, as GL's error codes are usually written: 1281 becomes "0x0501". The
// longest result, eight digits, fits the 16 characters.
std::string hex(GLenum value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

// Drains the GL error queue; returns the first error or GL_NO_ERROR.
GLenum take_gl_error() {
  // GL may hold several error flags, and each glGetError call returns and clears one. The limit of
  // 16 ends the loop even if the driver keeps reporting errors, as it can without a usable
  // context.
  GLenum first = GL_NO_ERROR;
  for (int i = 0; i < 16; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    if (first == GL_NO_ERROR) first = e;
  }
  return first;
}

// Starts at 1, so 0 is never a serial handed to the first devices; atomic, so devices made on
// different threads get different numbers.
std::atomic<uint64_t> g_next_serial{1};

}  // namespace

// The pools own the GL names; the fields after them mirror what GL has bound or enabled. The
// mirror holds only if every change of that state goes through this device: a direct GL call
// elsewhere would make a later call be skipped as redundant.
struct Device::Impl {
  Pool<TextureRec> textures;
  Pool<TargetRec> targets;
  Pool<BufferRec> buffers;
  Pool<ProgramRec> programs;

  // Null means the real window; otherwise the render texture that the null handle is redirected
  // to.
  RenderTargetHandle window_target;
  int window_width = 0, window_height = 0;

  // GL state this device last set. pass_valid false forces a full re-apply.
  PassState pass;
  // Starts false because the context's state is unknown then, and is set back by clear, which
  // changes the write masks.
  bool pass_valid = false;
  GLuint program = 0;
  GLuint fbo = 0;
  bool fbo_valid = false;
  // The texture name bound on each unit, 0 for none. Entries must be zeroed when their texture is
  // deleted: GL unbinds it and may give the same name to a new texture, which would then seem
  // bound already.
  std::array<GLuint, 32> unit_texture{};
  GLuint active_unit = 0;
  // Bit n stands for attribute location n.
  uint32_t enabled_attribs = 0;
  GLuint array_buffer = 0;
  GLuint element_buffer = 0;

  // Uploads always go through unit 0, and the cache records that they replace what was bound
  // there. The next bind_texture for unit 0 therefore sees the difference and binds its own
  // texture again.
  void bind_texture_for_upload(GLuint tex) {
    if (active_unit != 0) {
      glActiveTexture(GL_TEXTURE0);
      active_unit = 0;
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    unit_texture[0] = tex;
  }
  // fbo_valid separates "framebuffer 0 is bound" from "not known": a new device cannot assume
  // either, and deleting the bound framebuffer makes the cached name worthless. Creating a render
  // texture and reading pixels also come through here and leave their framebuffer bound, so
  // bind_target has to be called before drawing goes on.
  void bind_fbo(GLuint name) {
    if (!fbo_valid || fbo != name) {
      glBindFramebuffer(GL_FRAMEBUFFER, name);
      fbo = name;
      fbo_valid = true;
    }
  }
  void bind_buffer(GLenum target, GLuint name) {
    GLuint& cached = target == GL_ELEMENT_ARRAY_BUFFER ? element_buffer : array_buffer;
    // Uniform buffers are not cached: glBindBufferRange in bind_uniform_buffer also changes this
    // binding point, behind the back of any cached name.
    if (target == GL_UNIFORM_BUFFER) {
      glBindBuffer(target, name);
      return;
    }
    if (cached != name) {
      glBindBuffer(target, name);
      cached = name;
    }
  }
  // The vertex buffer must already be bound, because glVertexAttribPointer ties each attribute to
  // the buffer bound at that moment. The pointers are therefore set for every draw, and only the
  // enabling is cached. Locations must lie below 8, the range the second loop covers.
  void set_attribs(const VertexLayout& layout, size_t base) {
    uint32_t wanted = 0;
    for (uint8_t i = 0; i < layout.count; ++i) {
      const VertexAttrib& a = layout.attribs[i];
      wanted |= 1u << a.location;
      const bool norm = a.type == AttribType::UByteNorm;
      // With a buffer bound, the pointer argument is a byte offset into it: base 96 and an
      // attribute offset of 8 give 104. UByteNorm bytes reach the shader scaled to 0..1, so 255
      // reads as 1.0.
      glVertexAttribPointer(a.location, a.components, norm ? GL_UNSIGNED_BYTE : GL_FLOAT, norm ? GL_TRUE : GL_FALSE,
                            layout.stride, reinterpret_cast<const void*>(base + a.offset));
    }
    // Only differences reach GL. If locations 0, 1 and 2 were enabled and the layout wants 0 and
    // 1, just location 2 is switched off; left on, it would still read from the buffer of an
    // earlier draw.
    for (uint32_t loc = 0; loc < 8; ++loc) {
      const uint32_t bit = 1u << loc;
      if ((wanted & bit) && !(enabled_attribs & bit)) glEnableVertexAttribArray(loc);
      if (!(wanted & bit) && (enabled_attribs & bit)) glDisableVertexAttribArray(loc);
    }
    enabled_attribs = wanted;
  }
};

// ---- small value types -------------------------------------------------------------------------

std::array<uint8_t, 4> PixelsRgba8::at(int x, int y) const {
  // Four values per pixel, row by row: with width 4, pixel (1, 2) starts at (2 · 4 + 1) · 4 = 36.
  // x and y are not checked and must lie inside the rectangle read.
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {data[i], data[i + 1], data[i + 2], data[i + 3]};
}

std::array<float, 4> PixelsFloat::at(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {data[i], data[i + 1], data[i + 2], data[i + 3]};
}

// Names compare in the form reflect leaves them: no trailing "[0]" and no block prefix. The
// pointer leads into the uniforms vector and lasts as long as that vector is unchanged.
const ActiveUniform* ProgramInfo::find_uniform(std::string_view name) const {
  for (const ActiveUniform& u : uniforms) {
    if (u.name == name) return &u;
  }
  return nullptr;
}

const ActiveBlock* ProgramInfo::find_block(std::string_view name) const {
  for (const ActiveBlock& b : blocks) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

// Needs a current context. The GLSL 3.00 form is granted only together with the ES 3 API, which is
// the same condition Device::create insists on.
Capabilities probe_capabilities(bool es3_api, bool webgl2_form) {
  Capabilities caps;
  caps.es3_api = es3_api;
  caps.webgl2 = webgl2_form && es3_api;
  auto get_int = [](GLenum e) {
    // v starts at 0, so a limit the context does not know reads as 0 rather than as garbage.
    GLint v = 0;
    glGetIntegerv(e, &v);
    return static_cast<int>(v);
  };
  caps.max_texture_size = get_int(GL_MAX_TEXTURE_SIZE);
  caps.max_texture_units = get_int(GL_MAX_TEXTURE_IMAGE_UNITS);
  caps.max_vertex_uniform_vectors = get_int(GL_MAX_VERTEX_UNIFORM_VECTORS);
  caps.max_fragment_uniform_vectors = get_int(GL_MAX_FRAGMENT_UNIFORM_VECTORS);
  // Asked only where uniform blocks are used; otherwise the field keeps its default.
  if (caps.webgl2) caps.max_uniform_block_size = get_int(GL_MAX_UNIFORM_BLOCK_SIZE);
  auto text = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    // glGetString returns null on failure, which a std::string must not be built from.
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  caps.vendor = text(GL_VENDOR);
  caps.renderer = text(GL_RENDERER);
  caps.version = text(GL_VERSION);
  caps.glsl_version = text(GL_SHADING_LANGUAGE_VERSION);
  // The spaces at both ends let has() match whole names only, the first and the last of the list
  // included, so a name that merely begins like the one sought does not count.
  const std::string extensions = " " + text(GL_EXTENSIONS) + " ";
  // Native drivers list "GL_EXT_x"; Emscripten reports WebGL's "EXT_x" with "GL_" added too.
  auto has = [&](const char* name) {
    return extensions.find(std::string(" GL_") + name + " ") != std::string::npos ||
           extensions.find(std::string(" ") + name + " ") != std::string::npos;
  };
  // Float colour attachments are an ES 3 feature here; the WebGL 1 float path is not offered.
  caps.float_render_targets = es3_api && has("EXT_color_buffer_float");
  // EXT_color_buffer_float makes RGBA16F renderable as well, so either extension is enough for
  // half floats.
  caps.half_float_render_targets = es3_api && (caps.float_render_targets || has("EXT_color_buffer_half_float"));
  caps.float_blend = caps.float_render_targets && has("EXT_float_blend");
  // Clears errors that a refused query may have left, so that they are not blamed on a later call.
  take_gl_error();
  return caps;
}

// ---- device ----------------------------------------------------------------------------------

Device::Device(const Capabilities& caps) : caps_(caps), serial_(g_next_serial++), impl_(std::make_unique<Impl>()) {}

// Leaves the context as a later Device on it expects: its cache starts with program 0 and no
// attributes enabled. A program still in use is only marked by glDeleteProgram and really goes
// once glUseProgram(0) releases it. White and render texture colours sit in the texture pool too,
// so the texture loop covers them.
Device::~Device() {
  impl_->programs.for_each([](ProgramRec& p) { glDeleteProgram(p.gl); });
  impl_->buffers.for_each([](BufferRec& b) { glDeleteBuffers(1, &b.gl); });
  impl_->targets.for_each([](TargetRec& t) {
    glDeleteFramebuffers(1, &t.fbo);
    if (t.depth_stencil) glDeleteRenderbuffers(1, &t.depth_stencil);
  });
  impl_->textures.for_each([](TextureRec& t) { glDeleteTextures(1, &t.gl); });
  for (GLuint loc = 0; loc < 8; ++loc) {
    if (impl_->enabled_attribs & (1u << loc)) glDisableVertexAttribArray(loc);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
}

Result<std::unique_ptr<Device>> Device::create(const Capabilities& caps) {
  if (caps.webgl2 && !caps.es3_api) {
    return Error{ErrorCode::InvalidArgument, "the GLSL 3.00 form needs a context with the ES 3 API"};
  }
  // create_texture below checks the error queue; older errors left in it would make the white
  // texture look failed.
  take_gl_error();
  std::unique_ptr<Device> device(new Device(caps));
  // The texture-unit cache starts at unit 0: make it so, whatever an earlier Device on this context
  // left active (else the first upload lands on that unit while the cache counts it on unit 0).
  glActiveTexture(GL_TEXTURE0);
  // Two by two pixels, so that repeat wrap passes the power-of-two rule of WebGL 1. On failure the
  // unique_ptr destroys the half-built device.
  const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  auto tex = device->create_texture({2, 2, Filter::Nearest, Wrap::Repeat}, white);
  if (!tex) return tex.error();
  device->white_ = *tex;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The ES 3 query functions take the extension's target (natively GL_EXT_..., in a browser the
  // _webgl2 form, which Emscripten lists the same way).
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A substring search on purpose: it finds both the native name and the one ending in _webgl2.
  device->gpu_timers_ = caps.es3_api && extensions && std::strstr(extensions, "EXT_disjoint_timer_query");
  take_gl_error();
  return device;
}

namespace {
constexpr GLenum kTimeElapsed = 0x88BF;  // GL_TIME_ELAPSED_EXT
constexpr GLenum kGpuDisjoint = 0x8FBB;  // GL_GPU_DISJOINT_EXT
}  // namespace

// The returned query name is never 0 on success, so 0 can mean "not offered". End this query
// before beginning another, since GL allows one active query per target.
uint32_t Device::begin_gpu_timer() {
  if (!gpu_timers_) return 0;
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(kTimeElapsed, query);
  return query;
}

void Device::end_gpu_timer() {
  if (gpu_timers_) glEndQuery(kTimeElapsed);
}

// Call it after end_gpu_timer. Fetching the result natively waits until the GPU has it. The query
// is deleted before the disjoint test, so it is freed on both ways out; calling again with the
// same name is not allowed.
std::optional<double> Device::take_gpu_timer(uint32_t query) {
  if (!gpu_timers_ || !query) return std::nullopt;
  GLuint ns = 0;  // 32 bits hold 4.29 s, far more than a pass
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &ns);
  glDeleteQueries(1, &query);
  GLint disjoint = 0;
  glGetIntegerv(kGpuDisjoint, &disjoint);
  take_gl_error();
  if (disjoint) return std::nullopt;
  // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
  return ns / 1e6;
}

// All checks come before the first GL call, so a refused request leaves no GL object and no
// changed binding behind.
Result<TextureHandle> Device::create_texture(const TextureDesc& desc, std::span<const uint8_t> rgba) {
  const FrameProfile::Scope measured(CpuPart::Uploads);
  if (desc.width <= 0 || desc.height <= 0 || desc.width > caps_.max_texture_size ||
      desc.height > caps_.max_texture_size) {
    return Error{ErrorCode::InvalidArgument, "texture size " + std::to_string(desc.width) + "x" +
                                                 std::to_string(desc.height) + " is out of range"};
  }
  // The cast makes the product a size_t before it can overflow an int. A 3×2 texture needs 24
  // bytes.
  const size_t bytes = static_cast<size_t>(desc.width) * desc.height * 4;
  if (!rgba.empty() && rgba.size() != bytes) {
    return Error{ErrorCode::InvalidArgument, "texture pixels: " + std::to_string(rgba.size()) + " bytes given, " +
                                                 std::to_string(bytes) + " needed"};
  }
  // WebGL 1 (GLES 2 rules): a texture that is not a power of two cannot repeat.
  if (!caps_.es3_api && desc.wrap == Wrap::Repeat && !(is_power_of_two(desc.width) && is_power_of_two(desc.height))) {
    return Error{ErrorCode::Unsupported, "repeat wrap needs a power-of-two texture in WebGL 1"};
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  impl_->bind_texture_for_upload(tex);
  const GLint filter = desc.filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = desc.wrap == Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  // Only level 0 is uploaded. GL's default minification filter wants mipmaps, and without this
  // setting the texture would count as incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, desc.width, desc.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.empty() ? nullptr : rgba.data());
  // Deleting the texture also unbinds it from unit 0, where the upload had put it; the cache entry
  // has to follow.
  if (const GLenum e = take_gl_error(); e != GL_NO_ERROR) {
    glDeleteTextures(1, &tex);
    impl_->unit_texture[0] = 0;
    return Error{ErrorCode::GlError, "texture creation failed (GL error " + hex(e) + ")"};
  }
  return TextureHandle{impl_->textures.add({tex, desc.width, desc.height, TextureFormat::RGBA8, false})};
}

// The whole image is replaced, so the pixel count must match exactly, and empty data is refused
// here, unlike at creation. Storage is kept and the handle stays the same. GL's own errors are not
// queried.
Status Device::update_texture(TextureHandle texture, std::span<const uint8_t> rgba) {
  const FrameProfile::Scope measured(CpuPart::Uploads);
  TextureRec* t = impl_->textures.get(texture.id);
  if (!t || t->format != TextureFormat::RGBA8) return Error{ErrorCode::InvalidArgument, "update_texture: not an RGBA8 texture"};
  if (rgba.size() != static_cast<size_t>(t->width) * t->height * 4) {
    return Error{ErrorCode::InvalidArgument, "update_texture: wrong pixel count"};
  }
  impl_->bind_texture_for_upload(t->gl);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return {};
}

// Invalid handles are ignored, so destroying twice does no harm. The white texture is refused
// because bind_texture falls back on it.
void Device::destroy(TextureHandle texture) {
  TextureRec* t = impl_->textures.get(texture.id);
  if (!t || t->owned_by_target || texture == white_) return;
  for (GLuint& bound : impl_->unit_texture) {
    if (bound == t->gl) bound = 0;
  }
  glDeleteTextures(1, &t->gl);
  impl_->textures.remove(texture.id);
}

std::array<int, 2> Device::texture_size(TextureHandle texture) const {
  const TextureRec* t = impl_->textures.get(texture.id);
  if (!t) return {0, 0};
  return {t->width, t->height};
}

Result<RenderTargetHandle> Device::create_render_texture(const RenderTextureDesc& desc) {
  if (desc.width <= 0 || desc.height <= 0 || desc.width > caps_.max_texture_size ||
      desc.height > caps_.max_texture_size) {
    return Error{ErrorCode::InvalidArgument, "render texture size " + std::to_string(desc.width) + "x" +
                                                 std::to_string(desc.height) + " is out of range"};
  }
  // The internal format and the component type must fit together, or glTexImage2D fails. ES 3
  // wants the sized float formats; RGBA8 uses the unsized GL_RGBA, which ES 2-class contexts need.
  GLint internal = GL_RGBA;
  GLenum type = GL_UNSIGNED_BYTE;
  if (desc.format == TextureFormat::RGBA32F) {
    if (!caps_.float_render_targets) return Error{ErrorCode::Unsupported, "RGBA32F render textures are not available"};
    internal = GL_RGBA32F;
    type = GL_FLOAT;
  } else if (desc.format == TextureFormat::RGBA16F) {
    if (!caps_.half_float_render_targets) {
      return Error{ErrorCode::Unsupported, "RGBA16F render textures are not available"};
    }
    internal = GL_RGBA16F;
    type = GL_HALF_FLOAT;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  impl_->bind_texture_for_upload(tex);
  const GLint filter = desc.filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamping is fixed because targets are often not a power of two in size, and WebGL 1 cannot
  // repeat such textures.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Null pixels reserve storage without filling it, so clear or cover the target before relying on
  // its contents.
  glTexImage2D(GL_TEXTURE_2D, 0, internal, desc.width, desc.height, 0, GL_RGBA, type, nullptr);

  GLuint rb = 0;
  if (desc.depth_stencil) {
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // WebGL 1 knows only the unsized DEPTH_STENCIL renderbuffer format; ES 3 and WebGL 2 take
    // the sized one (and refuse the unsized one natively).
    glRenderbufferStorage(GL_RENDERBUFFER, caps_.es3_api ? GL_DEPTH24_STENCIL8 : GL_DEPTH_STENCIL, desc.width,
                          desc.height);
  }
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  // Goes through the cache, and the new framebuffer stays bound after success.
  impl_->bind_fbo(fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  if (rb) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
  // Both answers are needed: storage that could not be allocated may show as a GL error, an
  // unsupported combination of attachments as an incomplete status.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  const GLenum err = take_gl_error();
  if (status != GL_FRAMEBUFFER_COMPLETE || err != GL_NO_ERROR) {
    glDeleteFramebuffers(1, &fbo);
    if (rb) glDeleteRenderbuffers(1, &rb);
    glDeleteTextures(1, &tex);
    // GL falls back to framebuffer 0 when the bound one is deleted, so the cached name no longer
    // holds; the texture on unit 0 is gone likewise.
    impl_->fbo_valid = false;
    impl_->unit_texture[0] = 0;
    return Error{ErrorCode::GlError, "render texture " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                                         " " + format_name(desc.format) + " is incomplete (" +
                                         (err != GL_NO_ERROR ? "GL error " + hex(err) : "status " + hex(status)) + ")"};
  }
  // Registered as owned by the target, which the handle in the target's record then refers to.
  const TextureHandle color{impl_->textures.add({tex, desc.width, desc.height, desc.format, true})};
  return RenderTargetHandle{impl_->targets.add({fbo, rb, color, desc.width, desc.height, desc.format})};
}

void Device::destroy(RenderTargetHandle target) {
  TargetRec* t = impl_->targets.get(target.id);
  if (!t) return;
  // Without this, a new framebuffer that gets the same GL name would be taken as already bound,
  // and drawing would go to framebuffer 0.
  if (impl_->fbo == t->fbo) impl_->fbo_valid = false;
  if (impl_->window_target == target) impl_->window_target = {};
  glDeleteFramebuffers(1, &t->fbo);
  if (t->depth_stencil) glDeleteRenderbuffers(1, &t->depth_stencil);
  // Deleted directly, because destroy(TextureHandle) refuses textures owned by a target. Colour
  // handles still held by callers become stale, and bind_texture then gives them the white
  // texture.
  if (TextureRec* tex = impl_->textures.get(t->color.id)) {
    for (GLuint& bound : impl_->unit_texture) {
      if (bound == tex->gl) bound = 0;
    }
    glDeleteTextures(1, &tex->gl);
    impl_->textures.remove(t->color.id);
  }
  // Comes last: t points into the slot that this resets.
  impl_->targets.remove(target.id);
}

TextureHandle Device::render_texture_color(RenderTargetHandle target) const {
  const TargetRec* t = impl_->targets.get(target.id);
  return t ? t->color : TextureHandle{};
}

// The null handle gives 0 even while a render texture stands in for the window; drawing to the
// window is then counted on that render texture's own handle.
uint64_t Device::target_binds(RenderTargetHandle target) const {
  const TargetRec* t = target ? impl_->targets.get(target.id) : nullptr;
  return t ? t->binds : 0;
}

std::array<int, 2> Device::target_size(RenderTargetHandle target) const {
  if (!target) {
    if (const TargetRec* w = impl_->targets.get(impl_->window_target.id)) return {w->width, w->height};
    return {impl_->window_width, impl_->window_height};
  }
  const TargetRec* t = impl_->targets.get(target.id);
  if (!t) return {0, 0};
  return {t->width, t->height};
}

void Device::set_window_size(int width, int height) {
  impl_->window_width = width;
  impl_->window_height = height;
}

// The handle is not checked here. If it does not resolve later, bind_target, target_size and
// read_pixels use the real window.
void Device::set_window_render_texture(RenderTargetHandle target) { impl_->window_target = target; }

Result<BufferHandle> Device::create_buffer(BufferKind kind, BufferUsage usage, std::span<const std::byte> data,
                                           size_t size) {
  const FrameProfile::Scope measured(CpuPart::Uploads);
  if (kind == BufferKind::Uniform && !caps_.webgl2) {
    return Error{ErrorCode::Unsupported, "uniform buffers need the GLSL 3.00 form"};
  }
  BufferRec rec;
  rec.target = kind == BufferKind::Vertex ? GL_ARRAY_BUFFER
               : kind == BufferKind::Index ? GL_ELEMENT_ARRAY_BUFFER
                                           : GL_UNIFORM_BUFFER;
  rec.usage = usage == BufferUsage::Static ? GL_STATIC_DRAW : usage == BufferUsage::Dynamic ? GL_DYNAMIC_DRAW : GL_STREAM_DRAW;
  // The larger of the two wins: 100 bytes of data with size 256 allocate 256 bytes, write the
  // first 100 and leave the rest undefined.
  rec.size = std::max(size, data.size());
  if (rec.size == 0) return Error{ErrorCode::InvalidArgument, "a buffer needs a size"};
  glGenBuffers(1, &rec.gl);
  impl_->bind_buffer(rec.target, rec.gl);
  // When the data fills the buffer, one call allocates and writes. Otherwise glBufferData must not
  // get the data pointer, since it would read rec.size bytes from it.
  if (data.size() == rec.size) {
    glBufferData(rec.target, static_cast<GLsizeiptr>(rec.size), data.data(), rec.usage);
  } else {
    glBufferData(rec.target, static_cast<GLsizeiptr>(rec.size), nullptr, rec.usage);
    if (!data.empty()) glBufferSubData(rec.target, 0, static_cast<GLsizeiptr>(data.size()), data.data());
  }
  // Checked later (take_deferred_error): asked here, a browser would wait for the GPU process to
  // finish every draw issued before, and buffers are made in the middle of frames.
  ++unchecked_buffers_;
  return BufferHandle{impl_->buffers.add(rec)};
}

// The count is reset before the query, so an error is reported once and the next call without new
// buffers costs nothing.
Status Device::take_deferred_error() {
  if (unchecked_buffers_ == 0) return {};
  const uint64_t made = unchecked_buffers_;
  unchecked_buffers_ = 0;
  if (const GLenum e = take_gl_error(); e != GL_NO_ERROR)
    return Error{ErrorCode::GlError, "making " + std::to_string(made) + " buffer(s) in the last frame failed (GL error " +
                                         hex(e) + ")"};
  return {};
}

Status Device::update_buffer(BufferHandle buffer, std::span<const std::byte> data, size_t offset) {
  const FrameProfile::Scope measured(CpuPart::Uploads);
  BufferRec* b = impl_->buffers.get(buffer.id);
  if (!b) return Error{ErrorCode::InvalidArgument, "update_buffer: invalid buffer"};
  impl_->bind_buffer(b->target, b->gl);
  // Growth at least doubles the size, so that a slowly growing buffer is not reallocated at every
  // step: 256 bytes, written with 100 at offset 200, need 300 and become 512. Whatever lay before
  // the offset is lost, so callers must write it again.
  if (offset + data.size() > b->size) {
    // Grow: reallocate (orphaning the old storage), then write.
    b->size = std::max(offset + data.size(), b->size * 2);
    glBufferData(b->target, static_cast<GLsizeiptr>(b->size), nullptr, b->usage);
  } else if (offset == 0 && data.size() == b->size && b->usage == GL_STREAM_DRAW) {
    // A complete rewrite of a stream buffer asks for fresh storage, so the driver need not wait
    // for earlier draws that still read the old contents.
    glBufferData(b->target, static_cast<GLsizeiptr>(b->size), data.data(), b->usage);
    return {};
  }
  if (!data.empty()) glBufferSubData(b->target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.size()), data.data());
  return {};
}

// GL unbinds the deleted buffer and may hand out its name again; a cache entry left standing would
// make bind_buffer skip the binding of the new one.
void Device::destroy(BufferHandle buffer) {
  BufferRec* b = impl_->buffers.get(buffer.id);
  if (!b) return;
  if (impl_->array_buffer == b->gl) impl_->array_buffer = 0;
  if (impl_->element_buffer == b->gl) impl_->element_buffer = 0;
  glDeleteBuffers(1, &b->gl);
  impl_->buffers.remove(buffer.id);
}

namespace {

// Starts compiling a stage. Its status is asked for only once the program failed to link: in a
// browser every status query waits for the GPU process to work through all that was issued
// before it, the draws of the frame included, and a program that links has stages that compiled.
GLuint begin_stage(GLenum stage, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  // The null length array tells GL to read up to the terminating zero, which c_str provides. GL
  // copies the text, so source need not outlive the call.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// The compile error of a stage, if it has one.
std::optional<Error> stage_error(GLuint shader, const ShaderOrigin& origin) {
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return std::nullopt;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The length GL reports includes the terminating zero, which format_shader_log trims off. With
  // length 0 the log is a single zero character, trims to nothing and ends as the note that the
  // driver gave no log.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return Error{ErrorCode::CompileError, detail::format_shader_log(log, origin)};
}

// Collects names, types and, with ES 3, the block layout of a linked program. One name buffer
// serves all uniforms; each name is cut to the length GL returned, so nothing of a longer earlier
// name remains.
ProgramInfo reflect(GLuint program, bool es3_api) {
  ProgramInfo info;
  GLint count = 0, max_length = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
  std::string name(static_cast<size_t>(std::max(max_length, 1)) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type, name.data());
    ActiveUniform u;
    u.name.assign(name.data(), static_cast<size_t>(length));
    // Asked with the name exactly as GL reported it, before the suffix and prefix are removed.
    // Block members have no location and get −1.
    u.location = glGetUniformLocation(program, u.name.c_str());
    // GL lists an array once, by its first element: "u_points[0]" becomes "u_points", and
    // array_size holds the number of elements.
    if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0) u.name.resize(u.name.size() - 3);
    const auto t = from_gl_type(type);
    u.supported = t.has_value();
    // Float is only a placeholder here; supported must be looked at first.
    u.type = t.value_or(UniformType::Float);
    u.array_size = size;
    if (es3_api) {
      const GLuint index = static_cast<GLuint>(i);
      GLint block = -1, offset = -1, stride = 0;
      glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
      glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
      glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &stride);
      u.block_index = block;
      u.block_offset = offset;
      u.array_stride = stride;
      // Members of a block with an instance name are reported as "Block.member".
      if (block >= 0) {
        // Cuts "Block.member" to "member". Plain uniforms keep their dots, because there the part
        // before the dot names a struct variable that belongs to the name.
        const size_t dot = u.name.rfind('.');
        if (dot != std::string::npos) u.name.erase(0, dot + 1);
      }
    }
    info.uniforms.push_back(std::move(u));
  }
  if (es3_api) {
    GLint blocks = 0, max_block_length = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH, &max_block_length);
    // Two characters at least, so the buffer is usable even when the program has no blocks and the
    // maximum length is 0.
    std::string block_name(static_cast<size_t>(std::max(max_block_length, 1)) + 1, '\0');
    for (GLint i = 0; i < blocks; ++i) {
      GLsizei length = 0;
      glGetActiveUniformBlockName(program, static_cast<GLuint>(i), static_cast<GLsizei>(block_name.size()), &length,
                                  block_name.data());
      ActiveBlock b;
      b.name.assign(block_name.data(), static_cast<size_t>(length));
      // The position in GL's own list, which is what glUniformBlockBinding takes as the block
      // index.
      b.index = i;
      glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &b.data_size);
      info.blocks.push_back(std::move(b));
    }
  }
  return info;
}

}  // namespace

Result<ProgramHandle> Device::create_program(const ProgramDesc& desc) {
  const FrameProfile::Scope measured(CpuPart::ProgramBuilds);
  // Counted before anything can fail, so failed builds are included.
  ++programs_built_;
  const GLuint vs = begin_stage(GL_VERTEX_SHADER, desc.vertex_source);
  const GLuint fs = begin_stage(GL_FRAGMENT_SHADER, desc.fragment_source);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations take effect at the next link, so this must come before glLinkProgram. Names that a
  // shader does not declare are ignored, which lets all programs share the same four locations.
  for (GLuint loc = 0; loc < kAttributeNames.size(); ++loc) glBindAttribLocation(program, loc, kAttributeNames[loc]);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  std::optional<Error> compile_error;
  // A stage that did not compile makes the link fail, so compile errors are found from here. The
  // vertex stage is asked first, and only the first broken stage is reported.
  if (ok != GL_TRUE) {
    compile_error = stage_error(vs, desc.vertex_origin);
    if (!compile_error) compile_error = stage_error(fs, desc.fragment_origin);
  }
  // The logs have been read by now, and a linked program keeps its own executable. Detaching lets
  // glDeleteShader free the shaders at once instead of when the program dies.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (compile_error) {
    glDeleteProgram(program);
    return *compile_error;
  }
  // Both stages compiled but do not fit together, for example through varyings that do not match.
  // The program's own log tells why, and it must be read before the program is deleted.
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    glDeleteProgram(program);
    // A link error belongs to no single source line, so only the file and context are named, taken
    // from the fragment stage.
    return Error{ErrorCode::LinkError, desc.fragment_origin.file + ": " + desc.fragment_origin.context +
                                           ": link failed: " + log};
  }
  ProgramRec rec{program, reflect(program, caps_.es3_api)};
  // Errors from reflection are dropped here, so that they do not surface in a later check of
  // another call.
  take_gl_error();
  return ProgramHandle{impl_->programs.add(std::move(rec))};
}

void Device::destroy(ProgramHandle program) {
  ProgramRec* p = impl_->programs.get(program.id);
  if (!p) return;
  // A program in use would outlive its deletion inside GL. Clearing the cache as well makes the
  // next use_program issue a real call even if the name is reused.
  if (impl_->program == p->gl) {
    glUseProgram(0);
    impl_->program = 0;
  }
  glDeleteProgram(p->gl);
  impl_->programs.remove(program.id);
}

// The pointer leads into the program pool: it lasts until this program is destroyed or another one
// is created, which may move the slots.
const ProgramInfo* Device::program_info(ProgramHandle program) const {
  const ProgramRec* p = impl_->programs.get(program.id);
  return p ? &p->info : nullptr;
}

// The binding is stored in the program object, so the program need not be in use, and the one in
// use stays so.
void Device::set_block_binding(ProgramHandle program, int block_index, int binding) {
  const ProgramRec* p = impl_->programs.get(program.id);
  if (!p || !caps_.es3_api || block_index < 0) return;
  glUniformBlockBinding(p->gl, static_cast<GLuint>(block_index), static_cast<GLuint>(binding));
}

void Device::set_sampler_unit(ProgramHandle program, int location, int unit) {
  if (location < 0) return;
  // glUniform1i acts on the program in use, so this one is made current, and it stays current
  // afterwards.
  use_program(program);
  glUniform1i(location, unit);
}

void Device::bind_target(RenderTargetHandle target, const PixelRect& viewport) {
  GLuint fbo = 0;
  RenderTargetHandle resolved = target ? target : impl_->window_target;
  if (TargetRec* t = impl_->targets.get(resolved.id)) {
    fbo = t->fbo;
    ++t->binds;
  }
  impl_->bind_fbo(fbo);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void Device::clear(const ClearValues& values, const PixelRect& rect) {
  if (values.bits == 0) return;
  // glClear ignores the viewport and is limited by the scissor alone. The test is switched off
  // again below, so that draws are not cut to this rectangle.
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  GLbitfield mask = 0;
  if (values.bits & kClearColorBit) {
    // glClear obeys the write masks, so a previous pass that masked colour or depth would leave
    // parts uncleared; the masks are opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(values.color[0], values.color[1], values.color[2], values.color[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (values.bits & kClearDepthBit) {
    glDepthMask(GL_TRUE);
    glClearDepthf(values.depth);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (values.bits & kClearStencilBit) {
    glStencilMask(0xFF);
    glClearStencil(values.stencil);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
  glDisable(GL_SCISSOR_TEST);
  impl_->pass_valid = false;  // the masks above changed what apply_pass_state last set
}

// Sends only what differs from the last state, or everything when pass_valid is false.
void Device::apply_pass_state(const PassState& s) {
  Impl& m = *impl_;
  const bool all = !m.pass_valid;
  const PassState& o = m.pass;
  if (all || s.blend != o.blend) s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
  if (s.blend) {
    // The test on o.blend matters: a pass without blending sends no factors, yet its factors are
    // stored in m.pass. Suppose GL has One/Zero, then a pass with blending off carries
    // SrcAlpha/OneMinusSrcAlpha, and the next turns blending on with those same factors. The
    // comparison finds them equal though GL still has One/Zero; !o.blend sends them. The equation
    // below is handled likewise.
    if (all || !o.blend || s.color.src != o.color.src || s.color.dst != o.color.dst || s.alpha.src != o.alpha.src ||
        s.alpha.dst != o.alpha.dst) {
      glBlendFuncSeparate(gl_blend_factor(s.color.src), gl_blend_factor(s.color.dst), gl_blend_factor(s.alpha.src),
                          gl_blend_factor(s.alpha.dst));
    }
    if (all || !o.blend || s.color.op != o.color.op || s.alpha.op != o.alpha.op) {
      glBlendEquationSeparate(gl_blend_op(s.color.op), gl_blend_op(s.alpha.op));
    }
  }
  if (all || s.write_mask != o.write_mask) {
    // A mask of 0x7 writes red, green and blue and leaves alpha as it is.
    glColorMask(s.write_mask & 1 ? GL_TRUE : GL_FALSE, s.write_mask & 2 ? GL_TRUE : GL_FALSE,
                s.write_mask & 4 ? GL_TRUE : GL_FALSE, s.write_mask & 8 ? GL_TRUE : GL_FALSE);
  }
  if (all || s.cull != o.cull) {
    if (s.cull == CullMode::None) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
  }
  if (all || s.depth_test != o.depth_test) s.depth_test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
  if (all || s.depth_func != o.depth_func) glDepthFunc(gl_compare(s.depth_func));
  // GL writes no depth while the depth test is off, so depth_write has an effect only together
  // with depth_test.
  if (all || s.depth_write != o.depth_write) glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
  m.pass = s;
  m.pass_valid = true;
}

// An invalid handle selects program 0, that is, none.
void Device::use_program(ProgramHandle program) {
  const ProgramRec* p = impl_->programs.get(program.id);
  const GLuint gl = p ? p->gl : 0;
  if (impl_->program != gl) {
    glUseProgram(gl);
    impl_->program = gl;
  }
}

void Device::set_uniform(int location, UniformType type, int count, const void* data) {
  const FrameProfile::Scope measured(CpuPart::Uploads);
  // A location of −1 stands for a uniform that the program does not have or that the linker
  // removed; it is skipped without an error.
  if (location < 0 || count <= 0) return;
  const auto* f = static_cast<const GLfloat*>(data);
  switch (type) {
    case UniformType::Float: glUniform1fv(location, count, f); break;
    case UniformType::Vec2: glUniform2fv(location, count, f); break;
    case UniformType::Vec3: glUniform3fv(location, count, f); break;
    case UniformType::Vec4: glUniform4fv(location, count, f); break;
    // Matrices are taken column by column. The transpose flag must be false in GLES 2-class GL.
    case UniformType::Mat4: glUniformMatrix4fv(location, count, GL_FALSE, f); break;
    case UniformType::Int:
    // Read as 32-bit integers, so data must hold ints here, not floats.
    case UniformType::Sampler2D: glUniform1iv(location, count, static_cast<const GLint*>(data)); break;
  }
}

// The offset must be a multiple of GL's uniform buffer offset alignment. An invalid buffer leaves
// the binding point as it was.
void Device::bind_uniform_buffer(int binding, BufferHandle buffer, size_t offset, size_t size) {
  const BufferRec* b = impl_->buffers.get(buffer.id);
  if (!b || !caps_.es3_api) return;
  glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), b->gl, static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(size));
}

void Device::bind_texture(int unit, TextureHandle texture) {
  const TextureRec* t = impl_->textures.get(texture.id);
  // A missing or destroyed texture samples as opaque white, so a shader that multiplies by it
  // keeps its colours.
  if (!t) t = impl_->textures.get(white_.id);
  const GLuint gl = t ? t->gl : 0;
  if (unit < 0 || unit >= static_cast<int>(impl_->unit_texture.size())) return;
  // Nothing is sent when the unit already holds the texture, not even a change of the active unit.
  if (impl_->unit_texture[static_cast<size_t>(unit)] == gl) return;
  if (impl_->active_unit != static_cast<GLuint>(unit)) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    impl_->active_unit = static_cast<GLuint>(unit);
  }
  glBindTexture(GL_TEXTURE_2D, gl);
  impl_->unit_texture[static_cast<size_t>(unit)] = gl;
}

void Device::draw_indexed(BufferHandle vertex_buffer, const VertexLayout& layout, size_t vertex_offset,
                          BufferHandle index_buffer, size_t index_offset, int index_count) {
  const BufferRec* vb = impl_->buffers.get(vertex_buffer.id);
  const BufferRec* ib = impl_->buffers.get(index_buffer.id);
  if (!vb || !ib || index_count <= 0) return;
  // Must come before set_attribs, which ties the attribute pointers to the bound vertex buffer.
  impl_->bind_buffer(GL_ARRAY_BUFFER, vb->gl);
  impl_->set_attribs(layout, vertex_offset);
  impl_->bind_buffer(GL_ELEMENT_ARRAY_BUFFER, ib->gl);
  // The offset counts bytes, so index number 6 lies at 12. Since vertex_offset is already in the
  // attribute pointers, 16-bit indices count from there and can reach vertices far into a large
  // buffer.
  glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(index_offset));
  ++draw_calls_;
}

void Device::draw(BufferHandle vertex_buffer, const VertexLayout& layout, size_t vertex_offset, int vertex_count) {
  const BufferRec* vb = impl_->buffers.get(vertex_buffer.id);
  if (!vb || vertex_count <= 0) return;
  impl_->bind_buffer(GL_ARRAY_BUFFER, vb->gl);
  impl_->set_attribs(layout, vertex_offset);
  // Starts at vertex 0 because the attribute pointers already include vertex_offset.
  glDrawArrays(GL_TRIANGLES, 0, vertex_count);
  ++draw_calls_;
}

Result<PixelsRgba8> Device::read_pixels(RenderTargetHandle target, const PixelRect& rect) {
  const RenderTargetHandle resolved = target ? target : impl_->window_target;
  const TargetRec* t = impl_->targets.get(resolved.id);
  if (target && !t) return Error{ErrorCode::InvalidArgument, "read_pixels: invalid render texture"};
  if (t && t->format != TextureFormat::RGBA8) {
    return Error{ErrorCode::InvalidArgument, "read_pixels: the target holds floats: use read_pixels_float"};
  }
  if (rect.width <= 0 || rect.height <= 0) return Error{ErrorCode::InvalidArgument, "read_pixels: empty rectangle"};
  impl_->bind_fbo(t ? t->fbo : 0);
  // Sized before the call, as glReadPixels writes width · height · 4 bytes without knowing the
  // vector's size; a 2×2 rectangle needs 16.
  PixelsRgba8 out{rect.width, rect.height, std::vector<uint8_t>(static_cast<size_t>(rect.width) * rect.height * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data.data());
  if (const GLenum e = take_gl_error(); e != GL_NO_ERROR) {
    return Error{ErrorCode::GlError, "read_pixels failed (GL error " + hex(e) + ")"};
  }
  return out;
}

Result<PixelsFloat> Device::read_pixels_float(RenderTargetHandle target, const PixelRect& rect) {
  const TargetRec* t = impl_->targets.get(target.id);
  if (!t || t->format == TextureFormat::RGBA8) {
    return Error{ErrorCode::InvalidArgument, "read_pixels_float: the target is not a float render texture"};
  }
  if (rect.width <= 0 || rect.height <= 0) return Error{ErrorCode::InvalidArgument, "read_pixels_float: empty rectangle"};
  impl_->bind_fbo(t->fbo);
  PixelsFloat out{rect.width, rect.height, std::vector<float>(static_cast<size_t>(rect.width) * rect.height * 4)};
  // GL converts half floats while reading, so RGBA16F and RGBA32F targets both arrive as 32-bit
  // floats.
  glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_FLOAT, out.data.data());
  if (const GLenum e = take_gl_error(); e != GL_NO_ERROR) {
    return Error{ErrorCode::GlError, "read_pixels_float failed (GL error " + hex(e) + ")"};
  }
  return out;
}

void Device::finish() { glFinish(); }

}  // namespace orvanta::render
