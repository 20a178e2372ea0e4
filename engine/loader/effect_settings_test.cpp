// effect.bin: what the packer writes reads back entry for entry, and damaged files are refused.
#include <gtest/gtest.h>

#include "engine/loader/effect_settings.h"

namespace orvanta::loader {
namespace {

// Shared by all the entries, since only roles have to be unique.
const char* const kUuid = "8b1f1d7e-3c56-5a51-9a1e-1f1f3f1c2a10";

// Written out, this is 137 bytes: 8 of header, 64 for the first entry (1 + 13 + 1 + 13 + 36) and
// 65 for the second, whose name is one character longer.
EffectSettings sample() {
  return {{{"splash-effect", "splash-screen", kUuid}, {"sprite-effect", "builtin-sprite", kUuid}}};
}

TEST(EffectSettings, ReadsWhatIsWritten) {
  const auto bytes = write_effect_settings(sample());
  // Header: magic, version 1, two entries; then the first entry's role length.
  ASSERT_GE(bytes.size(), 9u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OVFX");
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[6], 2);
  // The length of "splash-effect".
  EXPECT_EQ(bytes[8], 13);
  auto read = parse_effect_settings(bytes);
  ASSERT_TRUE(read.ok()) << read.message();
  ASSERT_EQ(read->entries.size(), 2u);
  EXPECT_EQ(read->find("sprite-effect")->name, "builtin-sprite");
  EXPECT_EQ(read->find("splash-effect")->uuid, kUuid);
  EXPECT_EQ(read->find("sprite-material"), nullptr);
}

TEST(EffectSettings, RefusesDamagedFiles) {
  const auto good = write_effect_settings(sample());
  // Damages a fresh copy each time, so cases do not affect one another.
  auto with = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  // The numbers follow from the layout. With the count cut to 1, the second entry's 65 bytes are
  // left over. Index 9 + 13 + 1 + 13 = 36 is the first byte of the first uuid: role from 9, name
  // length at 22, name from 23. Dropping the last byte shortens the uuid of entry 1.
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {{}, "effect.bin: not an effect settings file (no \"OVFX\" at the start)"},
      {{'O', 'V', 'F', 'X', 1}, "effect.bin: truncated header"},
      {with([](auto& b) { b[4] = 2; }), "effect.bin: version 2 is not supported (only 1)"},
      {with([](auto& b) { b.pop_back(); }), "effect.bin: entry 1: truncated"},
      {with([](auto& b) { b.push_back(0); }), "effect.bin: 1 bytes after the last entry"},
      {with([](auto& b) { b[6] = 1; }), "effect.bin: 65 bytes after the last entry"},
      {with([](auto& b) { b[9 + 13 + 1 + 13] = 'X'; }),
       "effect.bin: entry 0: \"Xb1f1d7e-3c56-5a51-9a1e-1f1f3f1c2a10\" is not a uuid"},
      {write_effect_settings({{{"splash-effect", "a", kUuid}, {"splash-effect", "b", kUuid}}}),
       "effect.bin: entry 1: role \"splash-effect\" given twice"},
  };
  for (const auto& c : cases) {
    auto read = parse_effect_settings(c.bytes);
    ASSERT_FALSE(read.ok()) << c.error;
    EXPECT_EQ(read.message(), c.error);
  }
}

}  // namespace
}  // namespace orvanta::loader
