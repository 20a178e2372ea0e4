// Device: the thin layer over GLES 3 / GLES 2-class GL (WebGL 2 and 1, natively GLES 3 on Mesa).
//
// It creates textures, render textures, buffers and programs and hands them out as small handles
// (index + generation, so a destroyed handle is detected, never reused by accident); it applies
// pass state, binds targets, clears, draws and reads pixels back. It keeps a cache of the GL state
// it set, so that redundant calls are skipped.
//
// It does not know effects, materials or cameras (effect.h, material.h, render_pipeline.h build on
// it), and it does not create the GL context: the platform layer makes one current, fills the
// Capabilities and then calls Device::create. Every call needs that context current on the
// calling thread. Destroying the Device deletes every GL object it still owns.
//
// Conventions: pixel rows count from the bottom (GL's origin), in uploads and in read-back alike;
// texture coordinate v = 0 is row 0. Vertex attributes are bound by name to fixed locations before
// linking: a_position 0, a_texCoord 1, a_color 2, a_color2 3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/capabilities.h"
#include "common/result.h"
#include "engine/render/uniform_types.h"

namespace orvanta::render {

// ---- handles ---------------------------------------------------------------------------------

struct TextureHandle {
  uint32_t id = 0;  // 0: none
  explicit operator bool() const { return id != 0; }
  bool operator==(const TextureHandle&) const = default;
};
struct RenderTargetHandle {
  uint32_t id = 0;  // 0: the window
  explicit operator bool() const { return id != 0; }
  bool operator==(const RenderTargetHandle&) const = default;
};
struct BufferHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const BufferHandle&) const = default;
};
struct ProgramHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const ProgramHandle&) const = default;
};

// ---- resource descriptions -------------------------------------------------------------------

enum class Filter : uint8_t { Nearest, Linear };
enum class Wrap : uint8_t { Clamp, Repeat };
enum class TextureFormat : uint8_t { RGBA8, RGBA16F, RGBA32F };

struct TextureDesc {
  int width = 0;
  int height = 0;
  Filter filter = Filter::Linear;
  Wrap wrap = Wrap::Clamp;
};

struct RenderTextureDesc {
  int width = 0;
  int height = 0;
  TextureFormat format = TextureFormat::RGBA8;  // float formats need Capabilities support
  Filter filter = Filter::Nearest;              // how the colour texture is sampled afterwards
  bool depth_stencil = true;                    // a 24-bit depth + 8-bit stencil attachment
};

enum class BufferKind : uint8_t { Vertex, Index, Uniform };
enum class BufferUsage : uint8_t { Static, Dynamic, Stream };

// ---- pass state ------------------------------------------------------------------------------

enum class BlendFactor : uint8_t {
  Zero, One, SrcColor, OneMinusSrcColor, DstColor, OneMinusDstColor,
  SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha, SrcAlphaSaturate,
};
enum class BlendOp : uint8_t { Add, Subtract, ReverseSubtract, Min, Max };
enum class CullMode : uint8_t { None, Front, Back };
enum class CompareFunc : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct BlendChannel {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  BlendOp op = BlendOp::Add;
  bool operator==(const BlendChannel&) const = default;
};

// Fixed-function state of one pass. The defaults are those of a 2D pass that draws over what is
// there: no blending (ONE/ZERO/ADD on both channels once turned on), no culling, no depth.
struct PassState {
  bool blend = false;
  BlendChannel color;
  BlendChannel alpha;
  uint8_t write_mask = 0xF;  // bit 0 red, 1 green, 2 blue, 3 alpha
  CullMode cull = CullMode::None;
  bool depth_test = false;
  bool depth_write = false;
  CompareFunc depth_func = CompareFunc::Less;
  bool operator==(const PassState&) const = default;
};

// ---- vertex input and programs ---------------------------------------------------------------

enum class AttribType : uint8_t { Float, UByteNorm };

struct VertexAttrib {
  uint8_t location = 0;
  uint8_t components = 0;
  AttribType type = AttribType::Float;
  uint16_t offset = 0;
};

struct VertexLayout {
  std::array<VertexAttrib, 4> attribs{};
  uint8_t count = 0;
  uint16_t stride = 0;
};

inline constexpr std::array<const char*, 4> kAttributeNames = {"a_position", "a_texCoord", "a_color",
                                                                "a_color2"};

// Where a stage's source came from, so that GL's log lines can be given as file lines.
// Source line = GLSL line − prepended_lines; file line = file_lines[source line − 1] where
// file_lines is given, else source line + first_line − 1 (detail::source_file_line).
struct ShaderOrigin {
  std::string file;         // e.g. "light-receiver.effect"
  int first_line = 1;       // file line of the source's first line
  int prepended_lines = 0;  // lines the engine put before the source (#version, #defines)
  std::string context;      // e.g. "sprite-fs (GLSL 3.00, technique 0 pass 0, macros USE_LOCAL)"
  std::vector<int> file_lines{};  // file line of each source line, for sources made of several pieces
};

struct ProgramDesc {
  std::string vertex_source;
  std::string fragment_source;
  ShaderOrigin vertex_origin;
  ShaderOrigin fragment_origin;
};

// One active uniform as the driver reports it after linking.
struct ActiveUniform {
  std::string name;        // without a trailing "[0]"; block members without the block prefix
  UniformType type = UniformType::Float;
  bool supported = true;   // false for GL types outside UniformType (type is then meaningless)
  int array_size = 1;      // GL's size (1 for non-arrays)
  int location = -1;       // -1 for block members
  int block_index = -1;    // -1 for plain uniforms
  int block_offset = -1;   // byte offset inside the block
  int array_stride = 0;
};

struct ActiveBlock {
  std::string name;
  int index = -1;
  int data_size = 0;  // GL_UNIFORM_BLOCK_DATA_SIZE
};

// What the driver reports about a linked program. Blocks are queried only with the ES 3 API.
struct ProgramInfo {
  std::vector<ActiveUniform> uniforms;
  std::vector<ActiveBlock> blocks;

  const ActiveUniform* find_uniform(std::string_view name) const;
  const ActiveBlock* find_block(std::string_view name) const;
};

// ---- frame -----------------------------------------------------------------------------------

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

enum ClearBits : uint32_t { kClearColorBit = 1, kClearDepthBit = 2, kClearStencilBit = 4 };

struct ClearValues {
  uint32_t bits = 0;  // ClearBits
  std::array<float, 4> color{0, 0, 0, 1};
  float depth = 1.0f;
  int stencil = 0;
};

// Texture data read back from a target: rows from the bottom, 4 values per pixel.
struct PixelsRgba8 {
  int width = 0, height = 0;
  std::vector<uint8_t> data;
  std::array<uint8_t, 4> at(int x, int y) const;
};
struct PixelsFloat {
  int width = 0, height = 0;
  std::vector<float> data;
  std::array<float, 4> at(int x, int y) const;
};

// ---- the device ------------------------------------------------------------------------------

class Device {
 public:
  // Needs a current context; caps come from the platform layer (probe_capabilities).
  static Result<std::unique_ptr<Device>> create(const Capabilities& caps);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const Capabilities& caps() const { return caps_; }
  // Unique among the devices of this process; caches keyed by device use it.
  uint64_t serial() const { return serial_; }

  // An RGBA8 texture from rows of pixels (bottom row first); empty pixels leave it undefined.
  Result<TextureHandle> create_texture(const TextureDesc& desc, std::span<const uint8_t> rgba);
  // Replaces the whole texture's pixels.
  Status update_texture(TextureHandle texture, std::span<const uint8_t> rgba);
  void destroy(TextureHandle texture);
  // The built-in 2×2 opaque white texture (always valid).
  TextureHandle white_texture() const { return white_; }
  // Size of a texture, {0, 0} for an invalid handle.
  std::array<int, 2> texture_size(TextureHandle texture) const;

  // A colour texture with an optional depth-stencil attachment, drawable and sampleable.
  Result<RenderTargetHandle> create_render_texture(const RenderTextureDesc& desc);
  void destroy(RenderTargetHandle target);
  // The colour texture of a render texture, for sampling (none for the window).
  TextureHandle render_texture_color(RenderTargetHandle target) const;
  // Pixel size of a render texture, or of the window for the null handle.
  std::array<int, 2> target_size(RenderTargetHandle target) const;
  // How often a render texture has been bound for drawing (0 for the window or an invalid
  // handle): a count unchanged since a pass drew into it means nothing has drawn there since.
  uint64_t target_binds(RenderTargetHandle target) const;
  // On the web: the canvas's drawing-buffer size, kept up to date by the platform layer.
  void set_window_size(int width, int height);
  // Headless: makes a render texture stand in for the window (null handle: the real one again).
  void set_window_render_texture(RenderTargetHandle target);

  // The GL's own failure to make the buffer (out of memory) is reported by the next
  // take_deferred_error(), not here; arguments are checked here.
  Result<BufferHandle> create_buffer(BufferKind kind, BufferUsage usage, std::span<const std::byte> data,
                                     size_t size = 0);
  // The GL error left by the buffers made since the last call, if any were made (one GL error
  // query then, none otherwise); the render pipeline asks at the start of every frame.
  Status take_deferred_error();
  // Writes data at offset; past the end, the buffer is reallocated (contents then undefined
  // outside the written range).
  Status update_buffer(BufferHandle buffer, std::span<const std::byte> data, size_t offset = 0);
  void destroy(BufferHandle buffer);

  // Compiles and links; errors name the file, line and context given in the origins.
  Result<ProgramHandle> create_program(const ProgramDesc& desc);
  // Programs asked for since the device was created, failed ones included (measurement).
  uint64_t programs_built() const { return programs_built_; }
  void destroy(ProgramHandle program);
  // Reflection of a linked program; nullptr for an invalid handle.
  const ProgramInfo* program_info(ProgramHandle program) const;
  // Connects a uniform block of the program to a binding point (ES 3 API only).
  void set_block_binding(ProgramHandle program, int block_index, int binding);
  // Sets a sampler uniform to a texture unit, once after linking.
  void set_sampler_unit(ProgramHandle program, int location, int unit);

  // ---- drawing ----
  // Binds a target (null handle: the window) and sets the viewport to rect.
  void bind_target(RenderTargetHandle target, const PixelRect& viewport);
  // Clears the parts that values.bits name, inside rect only.
  void clear(const ClearValues& values, const PixelRect& rect);
  void apply_pass_state(const PassState& state);
  void use_program(ProgramHandle program);
  // Sets a plain uniform of the program in use; count elements of type.
  void set_uniform(int location, UniformType type, int count, const void* data);
  void bind_uniform_buffer(int binding, BufferHandle buffer, size_t offset, size_t size);
  // Binds a texture to a unit; an invalid handle binds the white texture.
  void bind_texture(int unit, TextureHandle texture);
  // Draws triangles from vertex_buffer (attributes as layout says, first vertex at vertex_offset
  // bytes) with 16-bit indices from index_buffer at index_offset bytes.
  void draw_indexed(BufferHandle vertex_buffer, const VertexLayout& layout, size_t vertex_offset,
                    BufferHandle index_buffer, size_t index_offset, int index_count);
  // Draws triangles from consecutive vertices.
  void draw(BufferHandle vertex_buffer, const VertexLayout& layout, size_t vertex_offset, int vertex_count);
  // Draw calls since the device was created (for statistics and benchmarks).
  uint64_t draw_call_count() const { return draw_calls_; }

  // Reads pixels of a target (null handle: the window). Float read-back needs a float target.
  Result<PixelsRgba8> read_pixels(RenderTargetHandle target, const PixelRect& rect);
  Result<PixelsFloat> read_pixels_float(RenderTargetHandle target, const PixelRect& rect);

  // Waits until the GPU has finished (benchmarks).
  void finish();

  // GPU timer queries (measurement only): offered on an ES 3 / WebGL 2 context with
  // EXT_disjoint_timer_query(_webgl2). One query runs at a time; begin returns 0 when not offered.
  bool gpu_timers() const { return gpu_timers_; }
  uint32_t begin_gpu_timer();
  void end_gpu_timer();
  // Milliseconds a finished query measured, and the query is freed; nothing when not offered or
  // when the GPU reported a disjoint (a measurement to throw away).
  std::optional<double> take_gpu_timer(uint32_t query);

  struct Impl;

 private:
  explicit Device(const Capabilities& caps);
  Capabilities caps_;
  uint64_t serial_ = 0;
  TextureHandle white_;
  uint64_t draw_calls_ = 0;
  uint64_t programs_built_ = 0;
  uint64_t unchecked_buffers_ = 0;
  bool gpu_timers_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::render
