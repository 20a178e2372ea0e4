// The light-receiver effect's cost per pixel and per light, natively on the headless EGL context
// (llvmpipe), in both shader forms (GLSL 3.00 with uniform blocks, GLSL 1.00 with plain uniforms).
//
// One 1024 × 768 RGBA8 target is covered by one receiver quad, drawn through the render pipeline
// with the real effect (assets/Orvanta/effects/light-receiver.effect) and 0, 1, 10 or 20 point
// lights, drawn by the whole program and by the one without the point lights' angle code. Every
// light is a full circle whose outer radius exceeds the target's diagonal, so each
// of them is evaluated in full at every pixel: no light leaves early on distance, which makes this
// the upper bound of what a point light costs. Lighting and ambient are on, the normal map is off,
// blending is the effect's own. The lights are packed as the lighting system packs them
// (pack_lights) and written into the material instance by member name, once per benchmark; each
// iteration then draws the quad and waits for the GPU.
//
// BM_ReceiverFullScreen_Shadowed draws the same lights with shadows on, hard and soft, to show what
// the soft-shadow code costs.
//
// Counters: ns_per_px, the wall time of a draw per pixel; and with lights ns_per_px_light, the
// time above the unlit draw of the same form, per pixel and light (the unlit draw is timed once
// per form, before the first lit benchmark of that form).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec4.hpp>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/platform/native/egl_context.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "assets/Orvanta/testing/shade_harness.h"

namespace {

using namespace orvanta;
using lighting::LightInput;
using render::ShaderForm;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;
constexpr int kUnlitSamples = 15;

platform::EglContext* context() {
  static std::unique_ptr<platform::EglContext> ctx = [] {
    auto c = platform::EglContext::create();
    return c ? std::move(*c) : nullptr;
  }();
  return ctx.get();
}

// Point lights spread over the target, each reaching all of it (the diagonal is 1280 px).
std::vector<LightInput> point_lights(int count) {
  std::vector<LightInput> lights;
  for (int i = 0; i < count; ++i) {
    LightInput l;
    l.key = static_cast<std::uint64_t>(i + 1);
    l.kind_code = static_cast<double>(lighting::LightKind::Point);
    l.position = {static_cast<float>((i * 211 + 90) % kWidth), static_cast<float>((i * 137 + 60) % kHeight)};
    l.rotation = static_cast<float>((i * 29) % 360);
    l.light_id = static_cast<std::uint32_t>(i);
    l.color = {static_cast<std::uint8_t>(255 - i * 7), static_cast<std::uint8_t>(120 + i * 5),
               static_cast<std::uint8_t>(60 + i * 9), 255};
    l.intensity = 0.6f;
    l.blend_mode = i % 3 == 2 ? 0 : 1;  // mostly additive, some multiplying
    l.inner_radius = 100;
    l.outer_radius = 1400;
    l.falloff = 2;
    lights.push_back(l);
  }
  return lights;
}

// Packs `lights` and writes every member the lighting system writes, by name, with the switches
// of a lit frame: lighting and ambient on, no normal map, shadows as `shadows` says (the map left
// unbound: the effect's white texture, where every light reaches every pixel).
enum class Shadows { Off, Hard, Soft };
Status set_lights(render::MaterialInstance& m, std::span<const LightInput> lights, Shadows shadows = Shadows::Off) {
  std::vector<std::uint32_t> chosen(lights.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = static_cast<std::uint32_t>(i);
  lighting::LightUniformsBlock u;
  lighting::LightParametricBlock p;
  lighting::ParamsBlock params;
  lighting::pack_lights(lights, chosen, u, p, params);
  params.ambientOnOffResult = 1;
  params.lightOnOff = 1;
  params.useNormalMap = 0;
  params.shadowOnOff = shadows == Shadows::Off ? 0.0f : 1.0f;
  params.inEditMode = 0;
  if (shadows != Shadows::Off) {
    const lighting::ShadowInputs map =
        lighting::shadow_mapping({kWidth * 0.5f, kHeight * 0.5f}, kHeight * 0.5f, static_cast<float>(kWidth) / kHeight,
                                 {}, {kWidth, kHeight});
    params.shadowMaskOffset = map.mask_offset;
    params.shadowMaskArea = map.mask_area;
  }
  return lighting::write_receiver_material(m, u, p, params, {});
}

// Everything one shader form draws with. One Device at a time: two devices on one context would
// each believe their own cache of the GL state.
struct FullScreenReceiver {
  ShaderForm form = ShaderForm::Glsl300;
  // Destroyed in reverse: the instance and the pipeline before the device they drew on.
  std::unique_ptr<render::Device> device;
  std::unique_ptr<render::RenderPipeline> pipeline;
  std::unique_ptr<render::MaterialInstance> material;
  render::CameraView camera;
  render::DrawList2D list;
  double unlit_ns_per_px = -1;  // not timed yet

  static Result<std::unique_ptr<FullScreenReceiver>> create(platform::EglContext& ctx, ShaderForm form) {
    auto effect = lighting::testing::load_receiver_effect();
    if (!effect) return effect.error();
    auto device = render::Device::create(ctx.capabilities(form));
    if (!device) return device.error();
    auto target = (*device)->create_render_texture({kWidth, kHeight, render::TextureFormat::RGBA8});
    if (!target) return target.error();

    auto r = std::make_unique<FullScreenReceiver>();
    r->form = form;
    r->device = std::move(*device);
    r->pipeline = std::make_unique<render::RenderPipeline>(*r->device);
    r->material = std::make_unique<render::MaterialInstance>(*effect);
    r->camera.target = *target;
    r->camera.position = {kWidth * 0.5f, kHeight * 0.5f, 1};
    r->camera.ortho_half_height = kHeight * 0.5f;
    r->camera.far_plane = 10;
    r->camera.clear_flags = render::ClearFlags::DONT_CLEAR;  // the quad covers every pixel
    render::DrawItem2D item;
    item.material = r->material.get();
    if (Status s = r->list.add_quad(item, render::quad(0, 0, kWidth, kHeight, {200, 180, 160, 255})); !s.ok())
      return s.error();
    return r;
  }

  // One frame: the quad drawn and the GPU finished.
  Status draw() {
    Status s = pipeline->render({std::span<const render::CameraView>(&camera, 1), &list, {}});
    device->finish();
    return s;
  }

  // Sets the lights and draws once, so that compiling and uploading stay out of the timing. With
  // `full_circles`, the program leaves out the point lights' angle code (all of them are full
  // circles), as the lighting system has it do for such lights.
  // With `shadows`, the lights are shadowed (Soft: each with a source radius of 20, drawn by the
  // program with the soft-shadow code).
  Status prepare(int light_count, bool full_circles = false, Shadows shadows = Shadows::Off) {
    std::vector<LightInput> lights = point_lights(light_count);
    if (shadows == Shadows::Soft)
      for (LightInput& l : lights) l.source_radius = 20;
    if (Status s = set_lights(*material, lights, shadows); !s.ok()) return s;
    if (Status s = material->set_macro("FULL_CIRCLE_POINT_LIGHTS", full_circles); !s.ok()) return s;
    if (Status s = material->set_macro("SOFT_SHADOWS", shadows == Shadows::Soft); !s.ok()) return s;
    return draw();
  }

  // The median of single unlit draws, per pixel.
  Result<double> time_unlit() {
    if (Status s = prepare(0); !s.ok()) return s.error();
    std::vector<double> ns;
    for (int i = 0; i < kUnlitSamples; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (Status s = draw(); !s.ok()) return s.error();
      ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(ns.begin(), ns.begin() + ns.size() / 2, ns.end());
    return ns[ns.size() / 2] / kPixels;
  }
};

// The receiver of `form`, made on first use; the other form's is dropped first.
Result<FullScreenReceiver*> receiver_for(ShaderForm form) {
  static std::unique_ptr<FullScreenReceiver> current;
  if (current && current->form == form) return current.get();
  current.reset();
  platform::EglContext* ctx = context();
  if (!ctx) return Error{ErrorCode::Unsupported, "no EGL display"};
  if (!ctx->make_current()) return Error{ErrorCode::Unsupported, "the EGL context cannot be made current"};
  auto made = FullScreenReceiver::create(*ctx, form);
  if (!made) return made.error();
  current = std::move(*made);
  return current.get();
}

// Draws the quad with `light_count` lights, prepared as prepare() says, for every iteration.
void full_screen_draws(benchmark::State& state, ShaderForm form, int light_count, bool full_circles, Shadows shadows) {
  auto r = receiver_for(form);
  if (!r) return state.SkipWithError(r.message().c_str());
  FullScreenReceiver& receiver = **r;
  if (light_count > 0 && receiver.unlit_ns_per_px < 0) {
    auto unlit = receiver.time_unlit();
    if (!unlit) return state.SkipWithError(unlit.message().c_str());
    receiver.unlit_ns_per_px = *unlit;
  }
  if (Status s = receiver.prepare(light_count, full_circles, shadows); !s.ok())
    return state.SkipWithError(s.message().c_str());

  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (Status s = receiver.draw(); !s.ok()) return state.SkipWithError(s.message().c_str());
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  // The GPU works on llvmpipe's threads: per-pixel figures come from wall time, not CPU time.
  const double ns_per_px = ns / static_cast<double>(state.iterations()) / kPixels;
  state.counters["ns_per_px"] = ns_per_px;
  if (light_count > 0) state.counters["ns_per_px_light"] = (ns_per_px - receiver.unlit_ns_per_px) / light_count;
}

void BM_ReceiverFullScreen(benchmark::State& state) {
  full_screen_draws(state, state.range(0) ? ShaderForm::Glsl300 : ShaderForm::Glsl100, static_cast<int>(state.range(1)),
                    state.range(2) != 0, Shadows::Off);
}
// Every light count of one form before the other form, so that each form's device, program and
// unlit timing are made once.
BENCHMARK(BM_ReceiverFullScreen)
    ->ArgNames({"glsl300", "lights", "full_circle_program"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int glsl300 : {1, 0})
        for (int lights : {0, 1, 10, 20})
          for (int full_circles : {0, 1})
            if (lights > 0 || full_circles == 0) b->Args({glsl300, lights, full_circles});
    })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One or ten full-circle point lights with shadows on, hard (their bit at the pixel) and soft
// (source radius 20: 40 map reads each along its arc), by the program without the angle code.
// ns_per_px_light as above, over the unlit draw.
void BM_ReceiverFullScreen_Shadowed(benchmark::State& state) {
  full_screen_draws(state, state.range(0) ? ShaderForm::Glsl300 : ShaderForm::Glsl100, static_cast<int>(state.range(1)),
                    true, state.range(2) ? Shadows::Soft : Shadows::Hard);
}
BENCHMARK(BM_ReceiverFullScreen_Shadowed)
    ->ArgNames({"glsl300", "lights", "soft"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int glsl300 : {1, 0})
        for (int lights : {1, 10})
          for (int soft : {0, 1}) b->Args({glsl300, lights, soft});
    })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
