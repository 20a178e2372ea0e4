// The catalogue compiled into this build against the front-end build directory it came from.
#include "shell/src/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tools/embed_catalogue/catalogue_builder.h"

namespace orvanta {
namespace {

TEST(EmbeddedCatalogue, HoldsEveryFileOfTheBuildDirectoryByteForByte) {
  auto files = catalogue_builder::read_tree(ORVANTA_WEB_MOBILE_DIR);
  ASSERT_TRUE(files.ok()) << files.message();
  const Catalogue& catalogue = embedded_catalogue();
  // With equal counts, finding each file's key below also proves that the catalogue holds no extra
  // entry.
  ASSERT_EQ(catalogue.entries().size(), files->size());
  for (const auto& f : *files) {
    SCOPED_TRACE(f.key);
    const CatalogueEntry* e = catalogue.find(f.key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->decoded_size, f.bytes.size());
    EXPECT_EQ(e->hash, catalogue_hash(f.bytes));
    auto decoded = catalogue.load(f.key);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == f.bytes);
  }
}

TEST(EmbeddedCatalogue, StreamsHaveOneMetaBlockAnd22BitWindow) {
  std::map<std::uint64_t, const std::uint8_t*> stream_of_hash;
  for (const auto& e : embedded_catalogue().entries()) {
    SCOPED_TRACE(std::string(e.key));
    auto h = catalogue_builder::read_stream_header({e.stream, e.stream_size});
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->window_bits, 22);
    // An empty file has no data block to measure, and no stream can be shorter than its zero
    // bytes.
    if (e.decoded_size == 0) continue;
    if (h->first_is_uncompressed) {
      // Raw only where compression does not shrink the file: the data, then the empty last block.
      EXPECT_EQ(h->first_length, e.decoded_size);
      // The window bits and block header take 24 bits (3 bytes) while the length fits 16 bits,
      // which store length minus one, so 65536 still fits; a longer file needs at least 4 more
      // bits, padded to 4 bytes. The closing empty block adds one byte: 4 or 5 in all.
      EXPECT_EQ(e.stream_size, e.decoded_size + (e.decoded_size > 65536 ? 5 : 4));
    } else {
      EXPECT_TRUE(h->first_is_last);
      EXPECT_EQ(h->first_length, e.decoded_size);
      EXPECT_LT(e.stream_size, e.decoded_size);
    }
    // Identical files share one stored stream.
    auto [it, fresh] = stream_of_hash.emplace(e.hash, e.stream);
    // emplace keeps the first stream seen for a hash, so a later entry with that hash must hold
    // the same pointer, not merely equal bytes.
    if (!fresh) {
      EXPECT_EQ(it->second, e.stream);
    }
  }
}

// The first lookup shows that the key exists, so the misses below come from exact matching: no
// case folding and no path normalisation.
TEST(EmbeddedCatalogue, KeysAreExact) {
  const Catalogue& catalogue = embedded_catalogue();
  EXPECT_NE(catalogue.find("/index.html"), nullptr);
  for (const char* near : {"index.html", "/Index.html", "/index.html/", "//index.html", "/./index.html"})
    EXPECT_EQ(catalogue.find(near), nullptr) << near;
}

}  // namespace
}  // namespace orvanta
