/*
 * Checks the encoder's choice between stored and compressed streams by reading back the stream
 * header and decoding with the decoder from the shell's catalogue header, so writer and reader
 * must agree on the format. Generated bytes stand for files that cannot shrink, repetitive text
 * for files that can. Sharing of identical files is checked by searching the generated C++ as
 * text, without compiling it.
 */
#include "tools/embed_catalogue/catalogue_builder.h"

#include <gtest/gtest.h>

#include <random>

#include "shell/src/catalogue.h"

namespace orvanta::catalogue_builder {
namespace {

// The standard fixes mt19937's output for a given seed, so each case gets the same bytes on every
// machine.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

// The last line usually overshoots n and is cut by the resize, so a shorter text is a prefix of a
// longer one.
Bytes text_bytes(std::size_t n) {
  Bytes b;
  while (b.size() < n) {
    const std::string line = "const light" + std::to_string(b.size() % 977) + " = { radius: 120 };\n";
    b.insert(b.end(), line.begin(), line.end());
  }
  b.resize(n);
  return b;
}

TEST(CatalogueBuilder, EncodesEachFileInOneMetaBlock) {
  struct Case {
    const char* name;
    Bytes file;
    bool raw;
    std::size_t overhead;  // stream size minus file size, for raw streams
  };
  // Overhead of a stored stream: 4 window bits, 1 last flag, 2 length-size bits, the length minus
  // one in 4-bit nibbles, and 1 uncompressed flag. For 65,536 bytes, 65,535 fits four nibbles: 24
  // bits, 3 bytes. A longer file needs a fifth nibble: 28 bits, padded to 4 bytes. The empty last
  // meta-block adds one byte.
  const std::vector<Case> cases = {
      {"incompressible, 255,583 bytes", random_bytes(255583, 1), true, 5},
      {"incompressible, 67,447 bytes", random_bytes(67447, 2), true, 5},
      {"incompressible, exactly 65,536 bytes", random_bytes(65536, 3), true, 4},
      {"incompressible, 211 bytes", random_bytes(211, 4), true, 4},
      {"one byte", Bytes{0x42}, true, 4},
      {"text, 100 KB", text_bytes(100000), false, 0},
      {"text, 3 KB", text_bytes(3302), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = encode_file(c.file);
    ASSERT_TRUE(stream.ok()) << stream.message();
    auto h = read_stream_header(*stream);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->window_bits, kWindowBits);
    // A first meta-block as long as the file leaves no data for a second one.
    EXPECT_EQ(h->first_length, c.file.size());
    EXPECT_EQ(h->first_is_uncompressed, c.raw);
    if (c.raw) {
      EXPECT_EQ(stream->size(), c.file.size() + c.overhead);
    } else {
      EXPECT_TRUE(h->first_is_last);
      EXPECT_LT(stream->size(), c.file.size());
    }
    auto decoded = decode_brotli_stream(*stream, c.file.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == c.file);
  }
}

TEST(CatalogueBuilder, EmptyFileDecodesToNothing) {
  auto stream = encode_file({});
  ASSERT_TRUE(stream.ok());
  auto decoded = decode_brotli_stream(*stream, 0);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->empty());
}

TEST(CatalogueBuilder, IdenticalFilesShareOneStream) {
  const Bytes same = text_bytes(500);
  std::vector<SourceFile> files = {{"/a.js", same}, {"/b.js", text_bytes(400)}, {"/c.js", same}};
  auto source = catalogue_source(files, "");
  ASSERT_TRUE(source.ok()) << source.message();
  auto count = [&](std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t p = source->find(needle); p != std::string::npos; p = source->find(needle, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("alignas(16) const std::uint8_t kStream"), 2u);
  EXPECT_EQ(count("{\"/a.js\", kStream0,"), 1u);
  EXPECT_EQ(count("{\"/c.js\", kStream0,"), 1u);
  EXPECT_EQ(count("{\"/b.js\", kStream1,"), 1u);
}

TEST(CatalogueBuilder, RefusesWhatItCannotEmbed) {
  EXPECT_FALSE(catalogue_source({}, "").ok());
  EXPECT_FALSE(read_tree("/nonexistent/web-mobile").ok());
}

}  // namespace
}  // namespace orvanta::catalogue_builder
