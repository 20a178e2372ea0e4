// The icon files kept in shell/icons/ (gen_icons.reproducible ties them to the generator): each
// container is well formed and holds the images that the window, the resource script and the
// packaging expect, and every copy of one size shows the same pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "tools/gen_icons/icon_test_support.h"

namespace {

using namespace orvanta_icons_test;

// Included exactly as the shell includes it; the compiler rejects a value outside 0..255.
static const std::uint8_t kWindowIcon[] = {
#include "shell/icons/window_icon.inc"
};
// The array takes its length from the included list, so this check is what fixes it: a list one
// value short or long stops the build.
static_assert(sizeof(kWindowIcon) == 32 * 32 * 4, "window_icon.inc must hold 4,096 byte values");

// A failed read is recorded but does not stop the caller, which goes on with empty bytes. Callers
// therefore check the size or signature before they index into the result.
Bytes kept(const std::string& name) {
  auto bytes = read_file(std::string(ORVANTA_ICONS_DIR) + "/" + name);
  EXPECT_TRUE(bytes.has_value()) << "cannot read " << name;
  return bytes.value_or(Bytes{});
}

// An image that does not decode comes back with width 0 and no pixels, after a recorded failure.
Rgba kept_png(const std::string& name) {
  auto image = decode_png(kept(name));
  EXPECT_TRUE(image.has_value()) << name << " does not decode";
  return image.value_or(Rgba{});
}

// The icon's outline: fully transparent in the corners, opaque in the middle.
void expect_rounded_tile(const Rgba& image, const std::string& what) {
  // This stops before alpha_at can index an empty pixel vector. It leaves only this helper, and
  // the calling test goes on.
  ASSERT_GT(image.width, 0) << what;
  // The width serves both axes, so the image has to be square. For 32 pixels the corners lie at 0
  // and 31 and the middle at (16, 16).
  const int last = image.width - 1;
  EXPECT_EQ(alpha_at(image, 0, 0), 0) << what;
  EXPECT_EQ(alpha_at(image, last, 0), 0) << what;
  EXPECT_EQ(alpha_at(image, 0, last), 0) << what;
  EXPECT_EQ(alpha_at(image, last, last), 0) << what;
  EXPECT_EQ(alpha_at(image, image.width / 2, image.height / 2), 255) << what;
}

TEST(InstallerPngs, AreEightBitRgbaOfTheSizeTheirNameSays) {
  const struct {
    const char* name;
    std::uint32_t size;
  } cases[] = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes png = kept(c.name);
    ASSERT_TRUE(has_png_signature(png));
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4). So 33
    // bytes cover the fixed offsets read below.
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(be32(png, 12), 0x49484452u);  // first chunk IHDR
    EXPECT_EQ(be32(png, 16), c.size);       // width
    EXPECT_EQ(be32(png, 20), c.size);       // height
    // The stored format has to be read from the header, because decode_png asks for 8-bit RGBA
    // output whatever the file holds.
    EXPECT_EQ(png[24], 8);                  // bits per channel
    EXPECT_EQ(png[25], 6);                  // colour type: RGBA
    expect_rounded_tile(kept_png(c.name), c.name);
  }
}

TEST(WindowIcon, IsTheThirtyTwoPixelIconAsRgbaRowsTopToBottom) {
  const Rgba png = kept_png("32x32.png");
  // The sizes must match first, since std::equal is given no end for kWindowIcon and would read as
  // many bytes from it as the PNG has.
  ASSERT_EQ(png.pixels.size(), sizeof(kWindowIcon));
  EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), kWindowIcon));
}

// A directory entry as stored, widened to 32 bits: width and height keep the raw byte, where 0
// stands for 256, and offset counts from the start of the file.
struct IcoEntry {
  std::uint32_t width, height, palette, planes, bits, bytes, offset;
};

// The header is 6 bytes and an entry 16. A directory cut short yields just the entries that fit,
// so callers compare the number of entries with what they expect.
std::vector<IcoEntry> ico_directory(const Bytes& ico) {
  std::vector<IcoEntry> entries;
  if (ico.size() < 6) return entries;
  const std::uint32_t count = le16(ico, 4);
  for (std::uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
    const std::size_t at = 6 + 16 * i;
    // The entry's fourth byte is skipped: palette comes from byte 2 and planes from byte 4.
    entries.push_back({ico[at], ico[at + 1], ico[at + 2], le16(ico, at + 4), le16(ico, at + 6), le32(ico, at + 8),
                       le32(ico, at + 12)});
  }
  return entries;
}

// Reads one icon image, a 32-bit DIB with its AND mask or a PNG, back to RGBA rows top to bottom.
Rgba decode_ico_image(std::span<const std::uint8_t> data, int size) {
  // A PNG carries its own dimensions, so size is not consulted here; the caller compares the
  // result with it.
  if (has_png_signature(data)) {
    auto png = decode_png(data);
    EXPECT_TRUE(png.has_value());
    return png.value_or(Rgba{});
  }
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  // A mask row has one bit per pixel, padded to 4 bytes. For n = 16 that is 47 / 32 * 4 = 4 bytes,
  // for n = 48 it is 79 / 32 * 4 = 8.
  const std::uint32_t mask_stride = (n + 31) / 32 * 4;
  // Header, colour rows and mask rows must account for all the data: 40 + 1024 + 64 = 1128 bytes
  // for n = 16.
  EXPECT_EQ(data.size(), 40 + n * n * 4 + mask_stride * n);
  // The function returns a value, so ASSERT_EQ cannot be used here. The explicit return keeps the
  // loops below from reading past the data.
  if (data.size() != 40 + n * n * 4 + mask_stride * n) return {};
  EXPECT_EQ(le32(data, 0), 40u);    // BITMAPINFOHEADER
  EXPECT_EQ(le32(data, 4), n);      // width
  EXPECT_EQ(le32(data, 8), 2 * n);  // height of colour plus mask
  EXPECT_EQ(le16(data, 12), 1u);    // planes
  EXPECT_EQ(le16(data, 14), 32u);   // bits per pixel
  EXPECT_EQ(le32(data, 16), 0u);    // BI_RGB
  Rgba image{size, size, Bytes(n * n * 4)};
  // Mismatches are counted and reported once, not as a separate failure per pixel.
  int mask_mismatches = 0;
  for (std::uint32_t stored_row = 0; stored_row < n; ++stored_row) {
    const std::uint32_t y = n - 1 - stored_row;  // rows are stored bottom to top
    for (std::uint32_t x = 0; x < n; ++x) {
      const std::uint8_t* bgra = &data[40 + (stored_row * n + x) * 4];
      std::uint8_t* rgba = &image.pixels[(y * n + x) * 4];
      // Colours are stored blue first, so red and blue change places.
      rgba[0] = bgra[2];
      rgba[1] = bgra[1];
      rgba[2] = bgra[0];
      rgba[3] = bgra[3];
      const std::uint8_t mask_byte = data[40 + n * n * 4 + stored_row * mask_stride + x / 8];
      // The leftmost pixel is the highest bit: x = 10 looks at byte 1 with 0x80 >> 2 = 0x20.
      const bool masked_out = (mask_byte & (0x80u >> (x % 8))) != 0;
      // The limit lies between 127 and 128: a pixel with alpha 127 must be masked out, one with
      // 128 must not.
      if (masked_out != (rgba[3] < 128)) ++mask_mismatches;
    }
  }
  EXPECT_EQ(mask_mismatches, 0) << "the AND mask must cover exactly the mostly transparent pixels";
  return image;
}

TEST(IconIco, DirectoryListsSixThirtyTwoBitImagesOf32_16_24_48_64_256) {
  const Bytes ico = kept("icon.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(ico, 0), 0u);  // reserved
  EXPECT_EQ(le16(ico, 2), 1u);  // type: icon
  const std::vector<IcoEntry> entries = ico_directory(ico);
  // The order counts as well as the set, because entry i is compared with sizes[i].
  const std::uint32_t sizes[] = {32, 16, 24, 48, 64, 256};
  ASSERT_EQ(entries.size(), std::size(sizes));

  // The first image starts right behind the directory, at 6 + 16 * 6 = 102, and later ones where
  // the previous image ends.
  std::uint32_t expected_offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const std::uint32_t stored = sizes[i] == 256 ? 0 : sizes[i];  // a stored 0 means 256
    EXPECT_EQ(entries[i].width, stored);
    EXPECT_EQ(entries[i].height, stored);
    EXPECT_EQ(entries[i].palette, 0u);
    EXPECT_EQ(entries[i].planes, 1u);
    EXPECT_EQ(entries[i].bits, 32u);
    EXPECT_EQ(entries[i].offset, expected_offset) << "images follow the directory without gaps";
    expected_offset += entries[i].bytes;
  }
  EXPECT_EQ(expected_offset, ico.size()) << "the last image ends the file";
}

TEST(IconIco, ImagesAreDibsBelow256AndPngAt256ShowingTheSameArtAsTheOtherFiles) {
  const Bytes ico = kept("icon.ico");
  const std::vector<IcoEntry> entries = ico_directory(ico);
  ASSERT_EQ(entries.size(), 6u);
  std::map<int, Rgba> by_size;
  for (const IcoEntry& entry : entries) {
    const int size = entry.width == 0 ? 256 : static_cast<int>(entry.width);
    SCOPED_TRACE(std::to_string(size) + " px");
    // The sum is taken in std::size_t, so a large 32-bit offset cannot wrap round on a 64-bit
    // build. The span below relies on this bound.
    ASSERT_LE(std::size_t{entry.offset} + entry.bytes, ico.size());
    const std::span<const std::uint8_t> data(ico.data() + entry.offset, entry.bytes);
    // This holds in both directions: the 256 pixel image must be a PNG and the smaller ones must
    // not.
    EXPECT_EQ(has_png_signature(data), size == 256);
    Rgba image = decode_ico_image(data, size);
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    expect_rounded_tile(image, std::to_string(size) + " px icon image");
    by_size[size] = std::move(image);
  }
  EXPECT_TRUE(std::equal(by_size[32].pixels.begin(), by_size[32].pixels.end(), kWindowIcon));
  EXPECT_EQ(by_size[256].pixels, kept_png("128x128@2x.png").pixels);
}

TEST(IconIcns, IsAWellFormedFamilyOfSixPngsFrom16To512IncludingIc07Ic08AndIc09) {
  const Bytes icns = kept("icon.icns");
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(be32(icns, 0), 0x69636e73u);  // "icns"
  EXPECT_EQ(be32(icns, 4), icns.size()) << "the header's length is the file's";

  // Sizes of the PNG element types, and the kept PNG each must match where there is one.
  const std::map<std::string, std::pair<int, const char*>> known{
      {"icp4", {16, nullptr}},        {"icp5", {32, "32x32.png"}},       {"icp6", {64, nullptr}},
      {"ic07", {128, "128x128.png"}}, {"ic08", {256, "128x128@2x.png"}}, {"ic09", {512, nullptr}},
  };
  std::map<std::string, int> seen;
  std::size_t at = 8;
  while (at + 8 <= icns.size()) {
    const std::string type(icns.begin() + static_cast<std::ptrdiff_t>(at),
                           icns.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::uint32_t length = be32(icns, at + 4);
    SCOPED_TRACE(type);
    // The length includes the element's own 8-byte header. A smaller value would make length - 8
    // wrap round, and a length of 0 would keep the loop in place.
    ASSERT_GE(length, 8u);
    ASSERT_LE(at + length, icns.size());
    // known.at below throws for a type that is not in the table.
    ASSERT_EQ(known.count(type), 1u) << "unexpected element type";
    ++seen[type];
    const auto png = decode_png(std::span<const std::uint8_t>(icns.data() + at + 8, length - 8));
    ASSERT_TRUE(png.has_value());
    const auto [size, counterpart] = known.at(type);
    EXPECT_EQ(png->width, size);
    EXPECT_EQ(png->height, size);
    expect_rounded_tile(*png, type);
    if (counterpart != nullptr) {
      EXPECT_EQ(png->pixels, kept_png(counterpart).pixels);
    }
    at += length;
  }
  // The loop also ends when fewer than 8 bytes remain, so leftover bytes show up here.
  EXPECT_EQ(at, icns.size()) << "elements must fill the file exactly";
  // Unlisted types have already ended the test, so equal counts mean equal sets. This must precede
  // the lookups below, because operator[] adds an entry for an absent type.
  EXPECT_EQ(seen.size(), known.size()) << "every size is in the family";
  EXPECT_EQ(seen["ic07"], 1);
  EXPECT_EQ(seen["ic08"], 1);
  EXPECT_EQ(seen["ic09"], 1);
  for (const auto& [type, count] : seen) EXPECT_EQ(count, 1) << type << " appears more than once";
}

}  // namespace
