// Fuzz target: the catalogue's Brotli decoder on damaged streams (shell/src/catalogue.h).
// Input: a stream. Its decoding is compared with libbrotli's decoder run over the whole stream at
// once: the catalogue
// returns bytes exactly when the stream decodes whole, to exactly the recorded size, with nothing
// left over; with any other recorded size or hash it returns nothing (never a part).
#include <brotli/decode.h>

#include <vector>

#include "shell/src/catalogue.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

namespace {

// The stream decoded by libbrotli in one go, or nothing when it is damaged, truncated, followed
// by more input, or larger than `limit`.
std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> stream, std::size_t limit) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> out(limit + 1);
  std::size_t available_in = stream.size(), available_out = out.size();
  const std::uint8_t* next_in = stream.data();
  std::uint8_t* next_out = out.data();
  const BrotliDecoderResult result =
      BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out == 0) return std::nullopt;
  out.resize(out.size() - available_out);
  return out;
}

}  // namespace

ORVANTA_FUZZ_TARGET {
  const std::span<const std::uint8_t> stream(data, size);
  constexpr std::size_t kLimit = 1 << 20;
  const auto expected = reference_decode(stream, kLimit);

  if (!expected) {
    for (std::size_t recorded : {std::size_t{0}, std::size_t{1}, size, std::size_t{4096}})
      fuzz::check(!decode_brotli_stream(stream, recorded), "a damaged stream decodes to nothing");
    return 0;
  }
  std::uint64_t hash = 0;
  const auto decoded = decode_brotli_stream(stream, expected->size(), &hash);
  fuzz::check(decoded.has_value(), "a whole stream decodes");
  fuzz::check(*decoded == *expected, "the catalogue decodes what libbrotli decodes");
  fuzz::check(hash == catalogue_hash(*decoded), "the hash is of the decoded bytes");
  fuzz::check(!decode_brotli_stream(stream, expected->size() + 1), "a stream shorter than recorded is absent");
  if (!expected->empty())
    fuzz::check(!decode_brotli_stream(stream, expected->size() - 1), "a stream longer than recorded is absent");

  const CatalogueEntry entries[] = {
      {"/good", data, size, expected->size(), hash},
      {"/bad-hash", data, size, expected->size(), hash ^ 1},
  };
  const Catalogue catalogue(entries);
  fuzz::check(catalogue.load("/good") == expected, "an intact entry loads whole");
  fuzz::check(!catalogue.load("/bad-hash"), "an entry whose hash differs is absent");
  return 0;
}
