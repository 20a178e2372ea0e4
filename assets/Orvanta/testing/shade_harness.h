// The drawing harness behind `orvanta-probe shade` and the receiver's GPU tests: draws the real
// light-receiver effect for a list of world points and reads back each fragment's output.
//
// Each point gets its own 1×1 viewport in a float (RGBA32F) target and a small quad centred on it,
// drawn with a view-projection that maps the point onto that pixel's centre, so the fragment
// shader sees worldPos.xy = the point (up to the interpolation's rounding, about one float ulp of
// the coordinates). Blending is off, so the output is the fragment colour as written; values
// above 1 or below 0 survive. Discarded fragments (USE_ALPHA_TEST) come back as nullopt.
//
// Lights come as the three uniform blocks the lighting system fills (light_packing.h), written
// whole by write_receiver_material() as every frame writes them; uniforms given by the effect's
// names, as flat floats, go in after them, over them, and are checked against the effect's name
// table first (errors: UnknownName, TypeMismatch with stable messages), before anything is drawn.
// Textures are RGBA8 images with the sampler filter receiver_texture_filter() names.
//
// Needs a current GL context and a Device of the form under test. Vertex-stage macros are not
// offered (worldPos must be the given point): only TWO_COLORED, CC_USE_EMBEDDED_ALPHA,
// USE_ALPHA_TEST and the ones that leave out code for lights that do not need it can be switched
// on: FULL_CIRCLE_POINT_LIGHTS (point lights that shades_as_full_circle(), light_packing.h),
// UNTURNED_POINT_LIGHTS (point lights that packs_unturned()) and NO_NORMAL_MAP (useNormalMap 0);
// the light-budget view's LIGHT_BUDGET_VIEW and LIGHT_BUDGET_OVER_LIMIT; and SOFT_SHADOWS, which
// softens the shadows of point lights with a source radius.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/receiver_reference.h"
#include "engine/render/device.h"
#include "engine/render/effect.h"
#include "common/result.h"

namespace orvanta::lighting::testing {

// The receiver effect's three uniform blocks, as pack_lights() and the lighting system fill them.
struct ReceiverBlocks {
  LightUniformsBlock uniforms;
  LightParametricBlock parametric;
  ParamsBlock params;
};

struct ShadeRequest {
  std::optional<ReceiverBlocks> blocks;                              // written first, whole
  std::vector<std::pair<std::string, std::vector<float>>> uniforms;  // name → flat values, in order
  std::map<std::string, lighting::RgbaImage, std::less<>> textures;  // kReceiverTextureNames
  std::vector<std::string> macros;                                   // switched on
  std::array<float, 4> color{1, 1, 1, 1};
  std::array<float, 4> dark{0, 0, 0, 0};
  std::array<float, 2> uv{0, 0};
  std::vector<std::array<float, 2>> points;
};

using ShadeOutput = std::vector<std::optional<std::array<float, 4>>>;

// The receiver effect from its file (the source tree's copy unless a path is given).
Result<std::shared_ptr<const render::Effect>> load_receiver_effect(std::string_view path = {});

// Checks a request against the effect: uniform names, value counts, texture names, macros.
Status check_request(const render::Effect& effect, const ShadeRequest& request);

// Draws every point and returns the outputs in the same order.
Result<ShadeOutput> shade_points(render::Device& device, const std::shared_ptr<const render::Effect>& effect,
                                         const ShadeRequest& request);

// The reference's fragment input for point `point` of the request (its vertex values and position).
lighting::FragmentInput reference_fragment(const ShadeRequest& request, std::size_t point);

// The same request as the CPU reference's input (the blocks' members and the uniforms by name,
// widened to double).
Result<lighting::ReceiverScene> reference_scene(render::ShaderForm form, const ShadeRequest& request);

}  // namespace orvanta::lighting::testing
