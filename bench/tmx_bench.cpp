// TMX reading cost: the demonstration's map (30 × 30, two embedded tilesets with 37 tiles of
// properties, two zlib layers, one object group), read from its text in memory as the engine
// does once the bundle has handed it over: XML parse, base64, inflate, gid checks, model.
//   DemoMap:       the whole read.
//   LargeZlibLayer: one 256 × 256 zlib layer of mixed cells, to see the per-cell cost apart
//                   from the map's fixed overhead (reported as cells per second).
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/tiled/testing/fixture_bytes.h"
#include "engine/tiled/tmx_reader.h"

namespace {

std::string demo_map_text() {
  std::ifstream in(ORVANTA_SAMPLE_MAP, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void DemoMap(benchmark::State& state) {
  const std::string text = demo_map_text();
  if (text.empty()) {
    state.SkipWithError("cannot read " ORVANTA_SAMPLE_MAP);
    return;
  }
  for (auto _ : state) {
    auto map = orvanta::tiled::read_tmx(text, "map.tmx", nullptr);
    if (!map) {
      state.SkipWithError(map.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(map->layers.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DemoMap);

std::string large_layer_map(int side) {
  std::vector<std::uint32_t> cells;
  for (int i = 0; i < side * side; ++i) {
    cells.push_back((i * 2654435761u >> 28) % 5 == 0 ? 0 : 1 + (i * 40503u >> 7) % 36);
  }
  namespace fixture = orvanta::tiled::testing;
  const std::string b64 = fixture::base64(fixture::compress(fixture::cell_bytes(cells), false));
  const std::string s = std::to_string(side);
  return "<map orientation=\"orthogonal\" width=\"" + s + "\" height=\"" + s + "\" tilewidth=\"32\" tileheight=\"32\">\n"
         "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"36\" columns=\"6\"><image source=\"t.png\" width=\"192\" height=\"192\"/></tileset>\n"
         "<layer name=\"big\" width=\"" + s + "\" height=\"" + s + "\"><data encoding=\"base64\" compression=\"zlib\">\n" + b64 +
         "\n</data></layer></map>\n";
}

void LargeZlibLayer(benchmark::State& state) {
  const int side = 256;
  const std::string text = large_layer_map(side);
  for (auto _ : state) {
    auto map = orvanta::tiled::read_tmx(text, "large.tmx", nullptr);
    if (!map) {
      state.SkipWithError(map.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(map->layers.data());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(LargeZlibLayer);

}  // namespace
