// Drawing 1,000 sprite quads per frame into an offscreen target, natively on the headless EGL
// context (llvmpipe): one material for all (a single batch) and one instance per sprite (a draw
// call and a uniform upload each), in both shader forms. Each iteration builds the draw list,
// renders and waits for the GPU.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/platform/native/egl_context.h"
#include "engine/render/batch2d.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/test_effects.h"

namespace orvanta::render {
namespace {

// The static is initialised on the first call, so every benchmark here shares one context, and a
// failed creation leaves it null for the rest of the process.
platform::EglContext* context() {
  static std::unique_ptr<platform::EglContext> ctx = [] {
    auto c = platform::EglContext::create();
    return c ? std::move(*c) : nullptr;
  }();
  return ctx.get();
}

// Setup stays outside the timed loop, so only list building, rendering and the final wait are
// measured. SkipWithError does not leave the function, hence the return after each failed setup
// step.
void draw_sprites(benchmark::State& state, bool instance_per_sprite) {
  platform::EglContext* ctx = context();
  if (!ctx) {
    state.SkipWithError("no EGL display");
    return;
  }
  const ShaderForm form = state.range(0) ? ShaderForm::Glsl300 : ShaderForm::Glsl100;
  auto device = Device::create(ctx->capabilities(form));
  auto effect = Effect::parse(testing::kSpriteEffect, "sprite.effect");
  if (!device || !effect) {
    state.SkipWithError("device or effect failed");
    return;
  }
  Device& d = **device;
  auto target = d.create_render_texture({1024, 768});
  const uint8_t white[4] = {255, 255, 255, 255};
  auto texture = d.create_texture({1, 1, Filter::Nearest, Wrap::Clamp}, white);
  if (!target || !texture) {
    state.SkipWithError("resources failed");
    return;
  }
  std::vector<std::unique_ptr<MaterialInstance>> materials;
  // The instances share one effect, but can_merge compares material pointers, so 1,000 of them
  // give 1,000 batches where a single one gives one batch.
  for (int i = 0; i < (instance_per_sprite ? 1000 : 1); ++i) materials.push_back(std::make_unique<MaterialInstance>(*effect));
  {
    // The pipeline's destructor frees its stream buffers through the device, so this block ends
    // its life while the device still exists.
    RenderPipeline pipeline(d);
    CameraView camera;
    camera.target = *target;
    camera.position = {512, 384, 1};
    camera.ortho_half_height = 384;
    camera.far_plane = 10;
    DrawList2D list;
    for (auto _ : state) {
      list.clear();
      for (int i = 0; i < 1000; ++i) {
        DrawItem2D item;
        item.material = materials[instance_per_sprite ? static_cast<size_t>(i) : 0].get();
        item.texture = *texture;
        // Spreads the sprites without random numbers, so each run draws the same picture: i = 30
        // gives x = 1110 % 1000 = 110 and y = 1590 % 740 = 110. The largest corner is (1023, 763),
        // inside the 1024 by 768 target.
        const float x = static_cast<float>((i * 37) % 1000), y = static_cast<float>((i * 53) % 740);
        (void)list.add_quad(item, {x, y, x + 24, y + 24, 0, 0, 0, 1, 1, Rgba8{255, 200, 100, 255}});
      }
      if (!pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}})) state.SkipWithError("render failed");
      d.finish();
    }
    // Holds the count of the last render() alone, not a sum over the iterations.
    state.counters["draw_calls"] = pipeline.stats().draw_calls;
  }
  materials.clear();
}

void BM_Sprites1000_OneMaterial(benchmark::State& state) { draw_sprites(state, false); }
void BM_Sprites1000_InstancePerSprite(benchmark::State& state) { draw_sprites(state, true); }

BENCHMARK(BM_Sprites1000_OneMaterial)->ArgName("glsl300")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites1000_InstancePerSprite)->ArgName("glsl300")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanta::render
