#include "shell/src/catalogue.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace orvanta {

Catalogue::Catalogue(std::span<const CatalogueEntry> entries) : entries_(entries) {
  by_key_.reserve(entries.size());
  for (const auto& e : entries) by_key_.emplace(e.key, &e);
}

const CatalogueEntry* Catalogue::find(std::string_view key) const {
  auto it = by_key_.find(key);
  return it == by_key_.end() ? nullptr : it->second;
}

std::optional<std::vector<std::uint8_t>> Catalogue::load(std::string_view key) const {
  const CatalogueEntry* e = find(key);
  if (!e) return std::nullopt;
  std::uint64_t hash = 0;
  auto bytes = decode_brotli_stream({e->stream, e->stream_size}, e->decoded_size, &hash);
  // Brotli carries no checksum: a flipped byte inside a raw block would decode without error.
  if (bytes && hash != e->hash) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stream,
                                                              std::size_t expected_size, std::uint64_t* hash) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  XXH3_state_t hasher;
  if (hash) XXH3_64bits_reset(&hasher);

  std::vector<std::uint8_t> out(expected_size);
  std::size_t avail_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t produced = 0;
  // Output goes out in slices that are hashed while they are still in cache. The buffer is
  // exactly the recorded size: a stream that wants to write more asks for more output once the
  // buffer is full, one that is cut short asks for more input; both count as damaged.
  constexpr std::size_t kSlice = 64 * 1024;
  for (;;) {
    const std::size_t slice = std::min(kSlice, expected_size - produced);
    std::size_t avail_out = slice;
    std::uint8_t* next_out = out.data() + produced;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    const std::size_t written = slice - avail_out;
    if (hash && written) XXH3_64bits_update(&hasher, out.data() + produced, written);
    produced += written;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT || produced == expected_size) return std::nullopt;
  }
  if (avail_in != 0 || produced != expected_size) return std::nullopt;  // input left over, or short
  if (hash) *hash = XXH3_64bits_digest(&hasher);
  return out;
}

std::uint64_t catalogue_hash(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace orvanta
