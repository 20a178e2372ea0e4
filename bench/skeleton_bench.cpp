// Skeleton pose cost per frame: one Skeleton advanced by 1/60 s and posed (animation applied,
// world transforms, constraints, every attachment's world vertices and texture coordinates),
// as the engine does once per frame for each skeleton it draws.
//   RaptorWalk:   the demonstration's raptor (its atlas bound) playing "walk".
//   SpineboyWalk: a real editor export, when ORVANTA_SKELETON_EXPORTS_DIR holds it.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"

namespace {

using namespace orvanta::skeleton;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The data of `json` (bound to `atlas` unless empty), or null with the reason in `error`.
std::shared_ptr<const SkeletonData> load(const std::string& json, const std::string& atlas, std::string& error) {
  auto data = read_skeleton_json(file_text(json));
  if (!data) {
    error = json + ": " + data.message();
    return nullptr;
  }
  if (!atlas.empty()) {
    auto pages = read_atlas(file_text(atlas));
    if (!pages) {
      error = atlas + ": " + pages.message();
      return nullptr;
    }
    if (orvanta::Status s = bind_atlas(*data, *pages); !s) {
      error = s.message();
      return nullptr;
    }
  }
  return std::make_shared<const SkeletonData>(std::move(*data));
}

void pose_every_frame(benchmark::State& state, const std::string& json, const std::string& atlas,
                      const char* animation) {
  std::string error;
  auto data = load(json, atlas, error);
  if (data == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  Skeleton skeleton(data);
  if (orvanta::Status s = skeleton.set_animation(animation); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  for (auto _ : state) {
    skeleton.advance(1.0f / 60.0f);
    skeleton.update();
    benchmark::DoNotOptimize(skeleton.world_vertices().data());
  }
  state.counters["bones"] = static_cast<double>(data->bones.size());
  state.counters["vertices"] = static_cast<double>(skeleton.world_vertices().size());
}

void RaptorWalk(benchmark::State& state) {
  pose_every_frame(state, ORVANTA_CONTENT_DIR "/raptorhalf.json", ORVANTA_CONTENT_DIR "/raptorhalf.atlas", "walk");
}
BENCHMARK(RaptorWalk)->Unit(benchmark::kMicrosecond);

void SpineboyWalk(benchmark::State& state) {
  pose_every_frame(state, ORVANTA_SKELETON_EXPORTS_DIR "/spineboy-ess.json", "", "walk");
}
BENCHMARK(SpineboyWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
