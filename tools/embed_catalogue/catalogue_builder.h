// Building the asset catalogue at build time: one Brotli stream per file, identical files shared.
//
// Every stream declares a 22-bit window and holds its file in a single meta-block: compressed
// when that is smaller than the file, otherwise the file's bytes in one uncompressed meta-block
// followed by the empty last meta-block. Runs on the build machine only; needs libbrotlienc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace orvanta::catalogue_builder {

inline constexpr int kWindowBits = 22;
// One meta-block holds at most 2^24 bytes.
inline constexpr std::size_t kMaxFileSize = std::size_t{1} << 24;

using Bytes = std::vector<std::uint8_t>;

// The file in one uncompressed meta-block, then the empty last meta-block.
Bytes stored_stream(std::span<const std::uint8_t> file);
// The file compressed at the highest quality, as the encoder writes it.
Result<Bytes> compressed_stream(std::span<const std::uint8_t> file);
// The smaller of the two forms (compressed unless that does not shrink the file); an error if
// the compressed form does not keep the file in a single meta-block.
Result<Bytes> encode_file(std::span<const std::uint8_t> file);

struct StreamHeader {
  int window_bits = 0;
  bool first_is_last = false;     // the first meta-block is the last one
  bool first_is_uncompressed = false;
  std::size_t first_length = 0;   // MLEN of the first meta-block (0 for an empty last block)
};
// Reads the stream header and the first meta-block header, or nothing if they are malformed.
std::optional<StreamHeader> read_stream_header(std::span<const std::uint8_t> stream);

struct SourceFile {
  std::string key;   // "/src/settings.json"
  Bytes bytes;
};
// Every regular file under `root`, sorted by key. Fails on unreadable or oversized files.
Result<std::vector<SourceFile>> read_tree(const std::filesystem::path& root);

// The C++ source defining embedded_catalogue() for these files. `cache_dir`, when not empty,
// keeps encoded streams between builds (keyed by content), since the best compression is slow.
Result<std::string> catalogue_source(const std::vector<SourceFile>& files,
                                     const std::filesystem::path& cache_dir);

}  // namespace orvanta::catalogue_builder
