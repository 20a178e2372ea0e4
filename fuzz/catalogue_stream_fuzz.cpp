// Fuzz target: the catalogue's Brotli decoder on damaged streams (shell/src/catalogue.h).
// Input: a stream. Its decoding is compared with libbrotli's one-shot decoder: the catalogue
// returns bytes exactly when the stream decodes whole, to exactly the recorded size, with nothing
// left over; with any other recorded size or hash it returns nothing (never a part).
#include <brotli/decode.h>

#include <vector>

#include "catalogue.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

namespace {

// The stream decoded in one call, or nothing when it is damaged, truncated or larger than `limit`.
std::optional<std::vector<std::uint8_t>> one_shot(std::span<const std::uint8_t> stream, std::size_t limit) {
  std::vector<std::uint8_t> out(limit + 1);
  std::size_t out_size = out.size();
  if (BrotliDecoderDecompress(stream.size(), stream.data(), &out_size, out.data()) != BROTLI_DECODER_RESULT_SUCCESS)
    return std::nullopt;
  if (out_size > limit) return std::nullopt;
  out.resize(out_size);
  return out;
}

}  // namespace

ORVANTA_FUZZ_TARGET {
  const std::span<const std::uint8_t> stream(data, size);
  constexpr std::size_t kLimit = 1 << 20;
  const auto expected = one_shot(stream, kLimit);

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
