// Answering a request for the largest catalogue entry, against decoding the same stream:
//   plain decode      what any reader of the stream pays;
//   catalogue load    the same plus the integrity hash (Brotli has no checksum of its own);
//   answer request    the same plus path handling, lookup, content type and headers.
// Path handling and lookup are the difference between the last two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "shell/src/catalogue.h"
#include "shell/src/request.h"

namespace {

const orvanta::CatalogueEntry& largest_entry() {
  const auto entries = orvanta::embedded_catalogue().entries();
  return *std::max_element(entries.begin(), entries.end(),
                           [](const auto& a, const auto& b) { return a.decoded_size < b.decoded_size; });
}

template <typename Work>
void run(benchmark::State& state, Work work) {
  const auto& e = largest_entry();
  for (auto _ : state) {
    auto out = work(e);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.decoded_size));
  state.SetLabel(std::string(e.key));
}

void BM_PlainDecode(benchmark::State& state) {
  run(state, [](const orvanta::CatalogueEntry& e) {
    return orvanta::decode_brotli_stream({e.stream, e.stream_size}, e.decoded_size);
  });
}

void BM_CatalogueLoad(benchmark::State& state) {
  run(state, [](const orvanta::CatalogueEntry& e) { return orvanta::embedded_catalogue().load(e.key); });
}

void BM_AnswerRequest(benchmark::State& state) {
  const std::string target = std::string(largest_entry().key) + "?v=2";
  run(state, [&](const orvanta::CatalogueEntry&) {
    return orvanta::answer_request(orvanta::embedded_catalogue(), target);
  });
}

BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnswerRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
