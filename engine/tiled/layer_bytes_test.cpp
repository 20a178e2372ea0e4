// The byte stages of base64 layer data: base64 decoding, and zlib/gzip inflation through stb
// with the trailer checks stb leaves out. Streams come from zlib itself.
#include "engine/tiled/internal/layer_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tiled/testing/fixture_bytes.h"

namespace {

using orvanta::ErrorCode;
using orvanta::tiled::internal::decode_base64;
using orvanta::tiled::internal::inflate;
using orvanta::tiled::internal::Wrapper;
using Bytes = std::vector<std::uint8_t>;

// A case with an empty error must decode to its bytes; the others must fail with exactly that
// message. Character positions count from 0 in the text as given.
TEST(Base64, DecodesAndRefusesWhatIsNotBase64) {
  struct Case {
    std::string text;
    Bytes bytes;
    std::string error;
  };
  // Each character carries 6 bits. "QQ" has 12, enough for one byte, so missing padding is
  // accepted; the lone fifth character of "QUJDQ" has just 6 and cannot form one. "+/+/" covers
  // the two alphabet characters that are neither letters nor digits.
  const std::vector<Case> cases = {
      {"", {}, ""},
      {"QUJD", {'A', 'B', 'C'}, ""},
      {"QUI=", {'A', 'B'}, ""},
      {"QQ==", {'A'}, ""},
      {"QQ", {'A'}, ""},  // unpadded
      {"\n   QU\r\n\tJD  \n", {'A', 'B', 'C'}, ""},
      {"+/+/", {0xFB, 0xFF, 0xBF}, ""},
      {"QU!D", {}, "bad base64 data: '!' at character 2"},
      {"QUI\x01", {}, "bad base64 data: byte 0x01 at character 3"},
      {"QQ=A", {}, "bad base64 data: 'A' at character 3"},
      {"QUJDQ", {}, "bad base64 data: it ends inside a group of 4 characters"},
      {"QQ=", {}, "bad base64 data: it ends inside a group of 4 characters"},
      {"QQ===", {}, "bad base64 data: it ends inside a group of 4 characters"},
  };
  for (const Case& c : cases) {
    auto got = decode_base64(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << c.text << ": " << got.message();
      EXPECT_EQ(*got, c.bytes) << c.text;
    } else {
      ASSERT_FALSE(got.ok()) << c.text;
      EXPECT_EQ(got.message(), c.error) << c.text;
    }
  }
}

// Repeatable test data. i * 7 alone would repeat every 256 bytes; mixing in i >> 5 breaks that up.
// Byte 1 is 7 and byte 32 is 224 ^ 1 = 225.
Bytes pattern(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
  return out;
}

// The limit is a cap, not an expected size: 4000 bytes pass with a limit of 4000 or of 1 << 20,
// and a limit of 3999 fails with OutOfRange, a different code from the one for damaged data.
TEST(Inflate, ReadsZlibAndGzipUpToExactlyTheLimit) {
  const Bytes plain = pattern(4000);
  for (bool gzip : {false, true}) {
    const Wrapper wrapper = gzip ? Wrapper::Gzip : Wrapper::Zlib;
    const Bytes packed = orvanta::tiled::testing::compress(plain, gzip);
    auto exact = inflate(wrapper, packed, 4000);
    ASSERT_TRUE(exact.ok()) << exact.message();
    EXPECT_EQ(*exact, plain);
    auto roomy = inflate(wrapper, packed, 1 << 20);
    ASSERT_TRUE(roomy.ok()) << roomy.message();
    EXPECT_EQ(roomy->size(), 4000u);
    auto short_limit = inflate(wrapper, packed, 3999);
    ASSERT_FALSE(short_limit.ok());
    EXPECT_EQ(short_limit.code(), ErrorCode::OutOfRange);
    EXPECT_EQ(short_limit.message(), std::string(gzip ? "gzip" : "zlib") + " data decodes to more than 3999 bytes");
  }
}

TEST(Inflate, GzipHeaderFieldsAreSkipped) {
  const Bytes plain = pattern(300);
  Bytes packed = orvanta::tiled::testing::compress(plain, true);
  // Add a file name and a comment, as gzip tools write them.
  packed[3] |= 8 | 16;
  const Bytes fields = {'m', 'a', 'p', 0, 'h', 'i', 0};
  // Both fields end in a zero byte and follow the 10 fixed header bytes, name first. The trailer
  // covers the unpacked data alone, so it still matches after the insertion.
  packed.insert(packed.begin() + 10, fields.begin(), fields.end());
  auto got = inflate(Wrapper::Gzip, packed, 300);
  ASSERT_TRUE(got.ok()) << got.message();
  EXPECT_EQ(*got, plain);
}

TEST(Inflate, DamagedOrTruncatedStreamsAreErrors) {
  const Bytes plain = pattern(4000);
  for (bool gzip : {false, true}) {
    const Wrapper wrapper = gzip ? Wrapper::Gzip : Wrapper::Zlib;
    const std::string message = std::string(gzip ? "gzip" : "zlib") + " data is damaged or truncated";
    const Bytes packed = orvanta::tiled::testing::compress(plain, gzip);
    std::vector<std::pair<std::string, Bytes>> damaged;
    damaged.push_back({"empty", {}});
    damaged.push_back({"last byte cut", Bytes(packed.begin(), packed.end() - 1)});
    // A gzip trailer is 8 bytes, a CRC-32 and then the size; a zlib trailer is a 4-byte Adler-32.
    damaged.push_back({"trailer cut", Bytes(packed.begin(), packed.end() - (gzip ? 8 : 4))});
    damaged.push_back({"half cut", Bytes(packed.begin(), packed.begin() + packed.size() / 2)});
    Bytes flipped = packed;
    flipped[flipped.size() / 2] ^= 0x10;
    damaged.push_back({"a bit flipped", flipped});
    Bytes checksum = packed;
    // The fifth byte from the end is the last one of the gzip CRC, and the final byte belongs to
    // the Adler-32 in zlib. The compressed data stays whole, so this case depends on the checksum
    // being compared.
    checksum[checksum.size() - (gzip ? 5 : 1)] ^= 1;
    damaged.push_back({"checksum altered", checksum});
    damaged.push_back({"the other wrapper", orvanta::tiled::testing::compress(plain, !gzip)});
    // zlib stores no size, so this case is for gzip alone; its CRC still matches, which leaves the
    // size field to give the damage away.
    if (gzip) {
      Bytes size = packed;
      size.back() ^= 1;
      damaged.push_back({"size altered", size});
    }
    // The limit equals the plain size, and the code must be ParseError, so an OutOfRange result
    // would fail the test too.
    for (const auto& [name, bytes] : damaged) {
      auto got = inflate(wrapper, bytes, 4000);
      ASSERT_FALSE(got.ok()) << name << (gzip ? " (gzip)" : " (zlib)");
      EXPECT_EQ(got.code(), ErrorCode::ParseError) << name;
      EXPECT_EQ(got.message(), message) << name;
    }
  }
}

}  // namespace
