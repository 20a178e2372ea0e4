/*
 * Shades a list of world points with the real effect on the GPU, and prepares the same request for
 * the CPU reference. shade_points() validates the request, fills a material, draws one quad per
 * point into its own pixel of a float target, and reads the target back once at the end. Its later
 * steps index and copy without checks of their own, relying on check_request() having passed.
 * reference_fragment() and reference_scene() translate the request for the reference, applying
 * blocks and then named uniforms in the same order as the drawing does, so that both sides start
 * from equal inputs.
 */
#include "assets/Orvanta/testing/shade_harness.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "assets/Orvanta/lighting_system.h"
#include "engine/render/material.h"

#ifndef ORVANTA_RECEIVER_EFFECT_PATH
// The default is a relative path, so it resolves against the working directory; a build can define
// the macro to point elsewhere.
#define ORVANTA_RECEIVER_EFFECT_PATH "assets/Orvanta/effects/light-receiver.effect"
#endif

namespace orvanta::lighting::testing {

using namespace orvanta::render;

namespace {

// The clear and the later test use this same float and the target stores 32-bit floats, so it can
// be compared exactly when read back.
constexpr float kDiscarded = -1e30f;  // clear value: a pixel still holding it was discarded
constexpr int kMaxTargetWidth = 64;
// Half the quad's side in world units. The viewport is one pixel, the quad covers two pixels'
// worth of clip space, so the pixel centre sees the quad's centre: the point itself.
constexpr float kHalfQuad = 1.0f / 32.0f;

// check_request() refuses any macro not listed here. One that changes what the reference computes
// must also be handled in reference_scene().
constexpr const char* kSwitchableMacros[] = {"TWO_COLORED", "CC_USE_EMBEDDED_ALPHA", "USE_ALPHA_TEST",
                                              "FULL_CIRCLE_POINT_LIGHTS", "UNTURNED_POINT_LIGHTS", "NO_NORMAL_MAP",
                                              "LIGHT_BUDGET_VIEW", "LIGHT_BUDGET_OVER_LIMIT", "SOFT_SHADOWS"};

struct Vertex {
  float position[3];
  float uv[2];
  float color[4];
  float dark[4];
};
// Thirteen floats without padding make 52 bytes. The offsets in vertex_layout() are written by
// hand and depend on this.
static_assert(sizeof(Vertex) == 52);

std::vector<double> widened(std::span<const Vec4f> elements) {
  std::vector<double> out;
  out.reserve(elements.size() * 4);
  for (const Vec4f& v : elements) out.insert(out.end(), {v.x, v.y, v.z, v.w});
  return out;
}

// The blocks' members under the effect's names, for the reference (which takes its inputs so).
std::vector<std::pair<const char*, std::vector<double>>> block_members(const ReceiverBlocks& b) {
  // The reference sees only the members listed below, each under its name as a string. A member
  // added to the blocks has to be added here too, or the reference would shade without it.
  const LightUniformsBlock& u = b.uniforms;
  const LightParametricBlock& l = b.parametric;
  const ParamsBlock& p = b.params;
  return {
      {"lightPositionsArr", widened(u.lightPositionsArr)},
      {"lightColorsArr", widened(u.lightColorsArr)},
      {"lightParamsArr", widened(u.lightParamsArr)},
      {"customTextureIndexArr", widened(u.customTextureIndexArr)},
      {"lightExtraDataArr", widened(l.lightExtraDataArr)},
      {"lightExtraDataArr2", widened(l.lightExtraDataArr2)},
      {"customArr", widened(l.customArr)},
      {"shadowMaskArea", widened(std::span(&p.shadowMaskArea, 1))},
      {"shadowMaskOffset", widened(std::span(&p.shadowMaskOffset, 1))},
      {"ambientColor", widened(std::span(&p.ambientColor, 1))},
      {"ambientIntensity", {p.ambientIntensity}},
      {"ambientOnOffResult", {p.ambientOnOffResult}},
      {"bitmaskId", {p.bitmaskId}},
      {"useNormalMap", {p.useNormalMap}},
      {"lightCount", {p.lightCount}},
      {"lightOnOff", {p.lightOnOff}},
      {"shadowOnOff", {p.shadowOnOff}},
      {"inEditMode", {p.inEditMode}},
      {"customPolygonCount", {p.customPolygonCount}},
  };
}

// The offsets follow Vertex: position at 0, uv at 3 × 4 = 12, color at 12 + 8 = 20, dark at 20 +
// 16 = 36. Changing the struct means changing these as well.
VertexLayout vertex_layout() {
  VertexLayout layout;
  layout.attribs[0] = {0, 3, AttribType::Float, 0};
  layout.attribs[1] = {1, 2, AttribType::Float, 12};
  layout.attribs[2] = {2, 4, AttribType::Float, 20};
  layout.attribs[3] = {3, 4, AttribType::Float, 36};
  layout.count = 4;
  layout.stride = sizeof(Vertex);
  return layout;
}

}  // namespace

Result<std::shared_ptr<const Effect>> load_receiver_effect(std::string_view path) {
  const std::string file = path.empty() ? std::string(ORVANTA_RECEIVER_EFFECT_PATH) : std::string(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{ErrorCode::IoError, "cannot read effect file " + file};
  std::stringstream text;
  text << in.rdbuf();
  return Effect::parse(text.str(), "light-receiver.effect");
}

Status check_request(const Effect& effect, const ShadeRequest& request) {
  const PassUniforms& names = effect.pass(0, 0).uniforms;
  for (const auto& [name, values] : request.uniforms) {
    const int index = names.find_uniform(name);
    if (index < 0) return Error{ErrorCode::UnknownName, "unknown uniform '" + name + "'"};
    const UniformSlot& slot = names.uniforms[static_cast<size_t>(index)];
    const uint32_t per = uniform_scalar_count(slot.type);
    // A plain uniform needs its exact scalar count. An array may be filled in part, but only by
    // whole elements: a vec4 array of 3 takes 4, 8 or 12 values, while 0, 6 or 16 are refused.
    const bool fits = slot.array_size == 0 ? values.size() == per
                                           : !values.empty() && values.size() % per == 0 && values.size() <= per * slot.array_size;
    if (!fits) {
      const std::string expected = slot.array_size == 0
                                       ? std::to_string(per)
                                       : "a multiple of " + std::to_string(per) + " up to " + std::to_string(per * slot.array_size);
      return Error{ErrorCode::TypeMismatch,
                   "uniform '" + name + "' takes " + expected + " values, got " + std::to_string(values.size())};
    }
  }
  for (const auto& [name, image] : request.textures) {
    if (std::find_if(lighting::kReceiverTextureNames.begin(), lighting::kReceiverTextureNames.end(),
                     [&name = name](const char* n) { return name == n; }) == lighting::kReceiverTextureNames.end()) {
      return Error{ErrorCode::UnknownName, "unknown texture '" + name + "'"};
    }
    // The range tests come first, so the size product is formed only from positive sides of at
    // most 4096.
    if (image.width <= 0 || image.height <= 0 || image.width > 4096 || image.height > 4096 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
      return Error{ErrorCode::InvalidArgument, "texture '" + name + "' needs width × height × 4 bytes"};
    }
  }
  for (const std::string& macro : request.macros) {
    // Comparing a std::string with each entry compares the text, not the pointers.
    if (std::find_if(std::begin(kSwitchableMacros), std::end(kSwitchableMacros), [&](const char* m) { return macro == m; }) ==
        std::end(kSwitchableMacros)) {
      return Error{ErrorCode::UnknownName, "macro '" + macro + "' cannot be switched here"};
    }
  }
  return {};
}

Result<ShadeOutput> shade_points(Device& device, const std::shared_ptr<const Effect>& effect, const ShadeRequest& request) {
  if (Status s = check_request(*effect, request); !s) return s.error();
  // Without points the width below would be 0 and the height would divide by it. Returning here
  // also lets an empty request succeed on a device without float targets.
  if (request.points.empty()) return ShadeOutput{};
  if (!device.caps().float_render_targets) return Error{ErrorCode::Unsupported, "float render targets are not available"};

  MaterialInstance material(effect);
  // With blending on, the output could be mixed with the huge negative clear value already in the
  // pixel.
  material.pass_state(0).blend = false;
  for (const std::string& macro : request.macros) {
    if (Status s = material.set_macro(macro, true); !s) return s.error();
  }
  if (request.blocks) {
    const ReceiverBlocks& b = *request.blocks;
    if (Status s = write_receiver_material(material, b.uniforms, b.parametric, b.params, {}); !s) return s.error();
  }
  for (const auto& [name, values] : request.uniforms) {
    // The lookup cannot give a negative index here, because check_request() has already found
    // every name in this same pass.
    const UniformSlot& slot = effect->pass(0, 0).uniforms.uniforms[static_cast<size_t>(effect->pass(0, 0).uniforms.find_uniform(name))];
    Status s;
    if (slot.array_size > 0) {
      // The flat floats are regrouped by four, so 8 values become 2 elements.
      std::vector<glm::vec4> elements(values.size() / 4);
      std::memcpy(elements.data(), values.data(), elements.size() * sizeof(glm::vec4));
      s = material.set_vec4_array(name, elements);
    } else if (slot.type == UniformType::Float) {
      s = material.set_float(name, values[0]);
    } else if (slot.type == UniformType::Vec4) {
      s = material.set_vec4(name, {values[0], values[1], values[2], values[3]});
    } else {
      // Types other than float and vec4 can pass check_request(), which looks only at counts, and
      // are refused here.
      s = Error{ErrorCode::TypeMismatch, "uniform '" + name + "' has a type the probe does not set"};
    }
    if (!s) return s.error();
  }

  // Textures live until the draws are read back.
  std::vector<TextureHandle> textures;
  // Frees the textures and the target on every way out, including the early error returns. The
  // vertex buffer is not covered and is destroyed by hand on each path after its creation.
  struct Cleanup {
    Device& device;
    std::vector<TextureHandle>& textures;
    RenderTargetHandle target;
    ~Cleanup() {
      for (TextureHandle t : textures) device.destroy(t);
      if (target) device.destroy(target);
    }
  } cleanup{device, textures, {}};
  // A request without a sprite image draws with the device's white texture. That one is never
  // added to `textures`, so Cleanup does not destroy it.
  TextureHandle sprite_texture = device.white_texture();
  for (const auto& [name, image] : request.textures) {
    auto t = device.create_texture({image.width, image.height, lighting::receiver_texture_filter(name), Wrap::Clamp}, image.rgba);
    if (!t) return t.error();
    // Recorded before it is used, so that a failing set_texture() still leaves it to Cleanup.
    textures.push_back(*t);
    if (name == "cc_spriteTexture") {
      sprite_texture = *t;
    } else if (Status s = material.set_texture(name, *t); !s) {
      return s.error();
    }
  }

  const int count = static_cast<int>(request.points.size());
  const int width = std::min(count, kMaxTargetWidth);
  // Rounds up to whole rows: 130 points give width 64 and height (130 + 63) / 64 = 3, the last row
  // holding 2 points.
  const int height = (count + width - 1) / width;
  auto target = device.create_render_texture({width, height, TextureFormat::RGBA32F, Filter::Nearest, false});
  if (!target) return target.error();
  cleanup.target = *target;

  std::vector<Vertex> vertices;
  vertices.reserve(static_cast<size_t>(count) * 6);
  for (const auto& point : request.points) {
    // Two triangles forming a square that reaches 2 × 1/32 = 1/16 of a world unit from the point
    // on each side.
    const float corners[6][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, -2}, {2, 2}, {-2, 2}};
    for (const auto& c : corners) {
      Vertex v{};
      v.position[0] = point[0] + c[0] * kHalfQuad;
      v.position[1] = point[1] + c[1] * kHalfQuad;
      // All six vertices carry the same uv and colours, so interpolation across the quad does not
      // vary them.
      std::memcpy(v.uv, request.uv.data(), sizeof v.uv);
      std::memcpy(v.color, request.color.data(), sizeof v.color);
      std::memcpy(v.dark, request.dark.data(), sizeof v.dark);
      vertices.push_back(v);
    }
  }
  auto buffer = device.create_buffer(BufferKind::Vertex, BufferUsage::Stream, std::as_bytes(std::span<const Vertex>(vertices)));
  if (!buffer) return buffer.error();

  device.bind_target(*target, {0, 0, width, height});
  ClearValues clear;
  clear.bits = kClearColorBit;
  clear.color = {kDiscarded, kDiscarded, kDiscarded, kDiscarded};
  // The whole target is cleared once, before any point is drawn; clearing later would wipe
  // finished pixels.
  device.clear(clear, {0, 0, width, height});

  auto program = material.prepare(device, 0);
  if (!program) {
    device.destroy(*buffer);
    return program.error();
  }
  const PassProgram& prog = **program;
  device.apply_pass_state(material.pass_state(0));
  const glm::mat4 identity(1.0f);
  const glm::vec4 camera_pos(0, 0, 0, 1);
  // An identity world matrix keeps the vertex positions as world positions. A negative location
  // means the program has no such uniform, so it is skipped.
  if (prog.world >= 0) device.set_uniform(prog.world, UniformType::Mat4, 1, &identity);
  if (prog.view >= 0) device.set_uniform(prog.view, UniformType::Mat4, 1, &identity);
  if (prog.camera_pos >= 0) device.set_uniform(prog.camera_pos, UniformType::Vec4, 1, &camera_pos);
  if (prog.sprite_texture_unit >= 0) device.bind_texture(prog.sprite_texture_unit, sprite_texture);
  const VertexLayout layout = vertex_layout();
  for (int i = 0; i < count; ++i) {
    const auto& point = request.points[static_cast<size_t>(i)];
    // World (point ± 2·kHalfQuad) → clip ±2 around the pixel's centre.
    glm::mat4 view_proj(1.0f);
    // Scales by 32 and moves the point to the clip origin. For x = 10 the right edge at 10 + 1/16
    // becomes 322 - 320 = 2, and the point itself becomes 0, the centre of its one-pixel viewport.
    view_proj[0][0] = 1.0f / kHalfQuad;
    view_proj[1][1] = 1.0f / kHalfQuad;
    view_proj[2][2] = 0.0f;
    view_proj[3][0] = -point[0] / kHalfQuad;
    view_proj[3][1] = -point[1] / kHalfQuad;
    if (prog.view_proj >= 0) device.set_uniform(prog.view_proj, UniformType::Mat4, 1, &view_proj);
    // The view matrix is the identity, so the projection alone must equal the combined matrix; a
    // shader using either route gets the same position.
    if (prog.proj >= 0) device.set_uniform(prog.proj, UniformType::Mat4, 1, &view_proj);
    // Pixels fill row by row: with width 64, point 70 lands at (6, 1). The read-back loop uses the
    // same mapping.
    device.bind_target(*target, {i % width, i / width, 1, 1});
    device.draw(*buffer, layout, static_cast<size_t>(i) * 6 * sizeof(Vertex), 6);
  }
  auto pixels = device.read_pixels_float(*target, {0, 0, width, height});
  // Destroyed before the read result is tested, so success and failure both release it.
  device.destroy(*buffer);
  if (!pixels) return pixels.error();

  ShadeOutput out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::array<float, 4> c = pixels->at(i % width, i / width);
    // All four channels must hold the clear value before the pixel counts as discarded.
    if (c[0] == kDiscarded && c[1] == kDiscarded && c[2] == kDiscarded && c[3] == kDiscarded) {
      out.emplace_back(std::nullopt);
    } else {
      out.emplace_back(c);
    }
  }
  return out;
}

// `point` indexes request.points unchecked, so it must be below the number of points.
lighting::FragmentInput reference_fragment(const ShadeRequest& request, std::size_t point) {
  lighting::FragmentInput in;
  in.color = {request.color[0], request.color[1], request.color[2], request.color[3]};
  in.dark = {request.dark[0], request.dark[1], request.dark[2], request.dark[3]};
  in.uv = {request.uv[0], request.uv[1]};
  in.world = {request.points[point][0], request.points[point][1]};
  return in;
}

Result<lighting::ReceiverScene> reference_scene(ShaderForm form, const ShadeRequest& request) {
  lighting::ReceiverScene scene;
  scene.form = form;
  if (request.blocks) {
    for (const auto& [name, values] : block_members(*request.blocks)) {
      if (Status s = lighting::set_receiver_uniform(scene.uniforms, name, values); !s) return s.error();
    }
  }
  // Named uniforms go in after the blocks so that they override them, as they do when drawing.
  // Widening float to double is exact, so the reference gets the very values the GPU was given.
  for (const auto& [name, values] : request.uniforms) {
    const std::vector<double> wide(values.begin(), values.end());
    if (Status s = lighting::set_receiver_uniform(scene.uniforms, name, wide); !s) return s.error();
  }
  for (const auto& [name, image] : request.textures) scene.textures[name] = image;
  for (const std::string& m : request.macros) {
    // Only these four macros have a counterpart in the scene; any other name is passed over
    // without an error and leaves it unchanged.
    if (m == "TWO_COLORED") scene.macros.two_colored = true;
    if (m == "CC_USE_EMBEDDED_ALPHA") scene.macros.embedded_alpha = true;
    if (m == "USE_ALPHA_TEST") scene.macros.alpha_test = true;
    if (m == "SOFT_SHADOWS") scene.macros.soft_shadows = true;
  }
  return scene;
}

}  // namespace orvanta::lighting::testing
