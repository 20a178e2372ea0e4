#include "tools/embed_catalogue/catalogue_builder.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "shell/src/catalogue.h"

namespace orvanta::catalogue_builder {
namespace {

// Brotli packs its fields least significant bit first.
class BitWriter {
 public:
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (bit_ == 0) out_.push_back(0);
      out_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  void align() { bit_ = 0; }
  Bytes& bytes() { return out_; }

 private:
  Bytes out_;
  int bit_ = 0;
};

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}
  std::optional<std::uint32_t> get(int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++pos_) {
      if (pos_ / 8 >= in_.size()) return std::nullopt;
      v |= static_cast<std::uint32_t>((in_[pos_ / 8] >> (pos_ % 8)) & 1u) << i;
    }
    return v;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

std::string hex64(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Keys come from file names: anything but plain characters becomes a three-digit octal escape.
std::string c_string_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::optional<Bytes> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

Bytes stored_stream(std::span<const std::uint8_t> file) {
  BitWriter w;
  w.put(1, 1);                      // window bits 22 = 17 + 5
  w.put(kWindowBits - 17, 3);
  w.put(0, 1);                      // ISLAST = 0
  const std::size_t mlen_minus_1 = file.size() - 1;
  int nibbles = 4;
  while (nibbles < 6 && (mlen_minus_1 >> (nibbles * 4)) != 0) ++nibbles;
  w.put(static_cast<std::uint32_t>(nibbles - 4), 2);
  w.put(static_cast<std::uint32_t>(mlen_minus_1), nibbles * 4);
  w.put(1, 1);                      // ISUNCOMPRESSED
  w.align();
  Bytes out = std::move(w.bytes());
  out.insert(out.end(), file.begin(), file.end());
  out.push_back(0x03);              // ISLAST = 1, ISLASTEMPTY = 1
  return out;
}

Result<Bytes> compressed_stream(std::span<const std::uint8_t> file) {
  if (file.size() > kMaxFileSize) return Error{"file larger than one meta-block"};
  BrotliEncoderState* enc = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  if (!enc) return Error{"cannot create the Brotli encoder"};
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_QUALITY, BROTLI_MAX_QUALITY);
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_LGWIN, kWindowBits);
  // The largest input block keeps the whole file in a single meta-block.
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_LGBLOCK, BROTLI_MAX_INPUT_BLOCK_BITS);
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_SIZE_HINT, static_cast<std::uint32_t>(file.size()));
  Bytes out;
  std::size_t avail_in = file.size();
  const std::uint8_t* next_in = file.data();
  bool ok = true;
  while (ok && !BrotliEncoderIsFinished(enc)) {
    std::uint8_t chunk[1 << 16];
    std::size_t avail_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    ok = BrotliEncoderCompressStream(enc, BROTLI_OPERATION_FINISH, &avail_in, &next_in, &avail_out,
                                     &next_out, nullptr) != BROTLI_FALSE;
    out.insert(out.end(), chunk, next_out);
  }
  BrotliEncoderDestroyInstance(enc);
  if (!ok) return Error{"the Brotli encoder failed"};
  auto header = read_stream_header(out);
  if (!header || header->window_bits != kWindowBits) return Error{"the encoder wrote another window size"};
  return out;
}

bool is_single_meta_block(std::span<const std::uint8_t> stream, std::size_t file_size) {
  auto header = read_stream_header(stream);
  return header && header->first_is_last && header->first_length == file_size;
}

Result<Bytes> encode_file(std::span<const std::uint8_t> file) {
  auto compressed = compressed_stream(file);
  if (!compressed) return compressed;
  if (file.empty()) return compressed;
  // What compression does not shrink is held raw (the encoder also splits such data into
  // several uncompressed blocks, which the raw form avoids).
  if (compressed->size() >= file.size()) return stored_stream(file);
  if (!is_single_meta_block(*compressed, file.size()))
    return Error{"the encoder split the file into several meta-blocks"};
  return compressed;
}

std::optional<StreamHeader> read_stream_header(std::span<const std::uint8_t> stream) {
  BitReader r(stream);
  StreamHeader h;
  auto b = r.get(1);
  if (!b) return std::nullopt;
  if (*b == 0) {
    h.window_bits = 16;
  } else {
    auto n = r.get(3);
    if (!n) return std::nullopt;
    if (*n != 0) {
      h.window_bits = 17 + static_cast<int>(*n);
    } else {
      auto m = r.get(3);
      if (!m || *m == 1) return std::nullopt;
      h.window_bits = *m == 0 ? 17 : 8 + static_cast<int>(*m);
    }
  }
  auto is_last = r.get(1);
  if (!is_last) return std::nullopt;
  h.first_is_last = *is_last == 1;
  if (h.first_is_last) {
    auto empty = r.get(1);
    if (!empty) return std::nullopt;
    if (*empty == 1) return h;
  }
  auto mnibbles = r.get(2);
  if (!mnibbles || *mnibbles == 3) return std::nullopt;  // metadata blocks are not used here
  auto mlen = r.get(static_cast<int>(*mnibbles + 4) * 4);
  if (!mlen) return std::nullopt;
  h.first_length = *mlen + 1;
  if (!h.first_is_last) {
    auto uncompressed = r.get(1);
    if (!uncompressed) return std::nullopt;
    h.first_is_uncompressed = *uncompressed == 1;
  }
  return h;
}

Result<std::vector<SourceFile>> read_tree(const std::filesystem::path& root) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec))
    return Error{"front-end build directory not found: " + root.string()};
  std::vector<SourceFile> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto bytes = read_file(it->path());
    if (!bytes) return Error{"cannot read " + it->path().string()};
    if (bytes->size() > kMaxFileSize) return Error{"file too large for the catalogue: " + it->path().string()};
    files.push_back({"/" + std::filesystem::relative(it->path(), root).generic_string(), std::move(*bytes)});
  }
  if (ec) return Error{"cannot list " + root.string() + ": " + ec.message()};
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return files;
}

Result<std::string> catalogue_source(const std::vector<SourceFile>& files,
                                     const std::filesystem::path& cache_dir) {
  if (files.empty()) return Error{"the front-end build directory holds no files"};
  if (!cache_dir.empty()) std::filesystem::create_directories(cache_dir);
  std::ostringstream streams, entries;
  // Identical files share one stored stream: keyed by hash, confirmed by content.
  std::multimap<std::uint64_t, std::pair<const Bytes*, std::size_t>> seen;
  std::size_t stream_count = 0;
  for (const auto& f : files) {
    const std::uint64_t hash = catalogue_hash(f.bytes);
    std::optional<std::size_t> shared;
    auto [lo, hi] = seen.equal_range(hash);
    for (auto it = lo; it != hi; ++it)
      if (*it->second.first == f.bytes) shared = it->second.second;
    if (!shared) {
      const std::string cache_name = hex64(hash) + "-" + std::to_string(f.bytes.size()) + ".br";
      std::optional<Bytes> stream;
      if (!cache_dir.empty()) stream = read_file(cache_dir / cache_name);
      if (stream) {
        auto decoded = decode_brotli_stream(*stream, f.bytes.size());
        if (!decoded || *decoded != f.bytes) stream.reset();
      }
      if (!stream) {
        auto encoded = encode_file(f.bytes);
        if (!encoded) return Error{f.key + ": " + encoded.message()};
        auto decoded = decode_brotli_stream(*encoded, f.bytes.size());
        if (!decoded || *decoded != f.bytes) return Error{f.key + ": the stream does not decode to the file"};
        stream = std::move(*encoded);
        if (!cache_dir.empty()) write_file(cache_dir / cache_name, *stream);
      }
      shared = stream_count++;
      seen.emplace(hash, std::make_pair(&f.bytes, *shared));
      streams << "alignas(16) const std::uint8_t kStream" << *shared << "[] = {";
      for (std::size_t i = 0; i < stream->size(); ++i) {
        if (i % 24 == 0) streams << "\n";
        streams << static_cast<unsigned>((*stream)[i]) << ",";
      }
      streams << "\n};\n";
    }
    entries << "    {" << c_string_literal(f.key) << ", kStream" << *shared << ", sizeof kStream" << *shared
            << ", " << f.bytes.size() << "u, 0x" << hex64(hash) << "ull},\n";
  }
  std::ostringstream out;
  out << "// Generated by orvanta-embed from the front-end build directory. Do not edit.\n"
      << "#include <cstdint>\n\n#include \"shell/src/catalogue.h\"\n\nnamespace orvanta {\nnamespace {\n\n"
      << streams.str() << "\nconst CatalogueEntry kEntries[] = {\n"
      << entries.str() << "};\n\n}  // namespace\n\n"
      << "const Catalogue& embedded_catalogue() {\n  static const Catalogue catalogue{kEntries};\n"
      << "  return catalogue;\n}\n\n}  // namespace orvanta\n";
  return out.str();
}

}  // namespace orvanta::catalogue_builder
