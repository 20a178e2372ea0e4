// The asset catalogue: the front-end files compiled into the executable, one Brotli stream each.
//
// Keys are "/" plus the file's path under web-mobile/, compared byte for byte. The catalogue is
// immutable and may be read from any thread; every lookup decodes into a buffer of its own and
// nothing is cached. A stream that fails to decode, ends early, leaves input over, or decodes to
// another size or hash than recorded counts as absent: partial or damaged output is never returned.
// Does not touch the disk. Needs libbrotlidec and xxHash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvanta {

struct CatalogueEntry {
  std::string_view key;        // "/src/settings.json"
  const std::uint8_t* stream;  // one complete Brotli stream; identical files share it
  std::size_t stream_size;
  std::size_t decoded_size;  // the file's size
  std::uint64_t hash;        // catalogue_hash() of the file's bytes
};

class Catalogue {
 public:
  explicit Catalogue(std::span<const CatalogueEntry> entries);

  // The entry under exactly this key, or nullptr.
  const CatalogueEntry* find(std::string_view key) const;
  // The decoded file under this key, or nothing when it is absent or its stream is damaged.
  std::optional<std::vector<std::uint8_t>> load(std::string_view key) const;

  std::span<const CatalogueEntry> entries() const { return entries_; }

 private:
  std::span<const CatalogueEntry> entries_;
  std::unordered_map<std::string_view, const CatalogueEntry*> by_key_;
};

// Decodes one complete Brotli stream that must hold exactly `expected_size` bytes; with `hash`,
// also gives catalogue_hash() of the decoded bytes.
std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stream,
                                                              std::size_t expected_size, std::uint64_t* hash = nullptr);

// XXH3 (64 bits): the hash that the embedder records for every file.
std::uint64_t catalogue_hash(std::span<const std::uint8_t> bytes);

// The catalogue compiled into this executable (generated from web-mobile/ at build time).
const Catalogue& embedded_catalogue();

}  // namespace orvanta
