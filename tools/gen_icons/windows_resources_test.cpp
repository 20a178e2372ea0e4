// The Windows resource script shell/windows/orvanta.rc, compiled by llvm-rc at build time into a .res
// file: the application icon group, the version information and the manifest come out as the
// executable must carry them, and the icon group holds exactly the images of icon.ico. Skipped when
// llvm-rc is not installed.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/gen_icons/icon_test_support.h"

namespace {

using namespace orvanta_icons_test;

constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kRtManifest = 24;
// Numbered ids are read from 16 bits, so this value cannot collide with one, and a search by
// number passes over resources named by strings.
constexpr std::uint32_t kNamedByString = 0xffffffffu;

// Rounds up to a multiple of 4: 5 becomes 8, while 8 stays 8.
std::size_t align4(std::size_t v) { return (v + 3) & ~std::size_t{3}; }

// The data is a copy, so a resource stays usable after the bytes of the .res file are gone; SetUp
// depends on that.
struct Resource {
  std::uint32_t type = kNamedByString;
  std::uint32_t name = kNamedByString;
  std::uint32_t language = 0;
  Bytes data;
};

// Reads a .res file: a run of entries, each a header (sizes, type, name, flags) and DWORD-aligned data.
// Only numbered types and names are kept as numbers; names given as strings read as kNamedByString.
std::optional<std::vector<Resource>> parse_res(const Bytes& res) {
  std::vector<Resource> out;
  std::size_t at = 0;
  while (at + 8 <= res.size()) {
    const std::uint32_t data_size = le32(res, at);
    const std::uint32_t header_size = le32(res, at + 4);
    // An entry that claims more than the file holds makes the whole parse fail, so no partial list
    // is returned.
    if (header_size < 16 || at + header_size + data_size > res.size()) return std::nullopt;
    std::size_t field = at + 8;
    // Reads one id at field and moves field past it, so the calls must follow the stored order,
    // type before name.
    auto read_id = [&](std::uint32_t& id) {
      // The value 0xffff announces a number in the next two bytes, 4 bytes in all. Anything else
      // is the first character of a zero-terminated UTF-16 string.
      if (le16(res, field) == 0xffff) {
        id = le16(res, field + 2);
        field += 4;
      } else {
        id = kNamedByString;
        while (field + 2 <= at + header_size && le16(res, field) != 0) field += 2;
        // Steps over the terminating zero.
        field += 2;
      }
    };
    Resource r;
    read_id(r.type);
    read_id(r.name);
    // String names can end off a 4-byte boundary, and the fixed fields start on the next one. Two
    // numbered ids take 8 bytes and need no padding.
    field = align4(field);
    r.language = le16(res, field + 6);  // after DataVersion and MemoryFlags
    // The data is located by the header size the entry states, not by where the field reading
    // stopped.
    const auto begin = res.begin() + static_cast<std::ptrdiff_t>(at + header_size);
    r.data.assign(begin, begin + data_size);
    if (!(r.type == 0 && r.name == 0 && data_size == 0)) out.push_back(std::move(r));  // the leading empty entry
    // The padding is not part of data_size: an entry at 0 with a 32-byte header and 5 bytes of
    // data ends at 37, and the next starts at 40.
    at = align4(at + header_size + data_size);
  }
  return out;
}

class WindowsResources : public ::testing::Test {
 protected:
  // Runs before each test of the fixture. A skip or a failed ASSERT here keeps the test body from
  // running, so the bodies can take a parsed file for granted.
  void SetUp() override {
#ifndef ORVANTA_WINDOWS_RES
    GTEST_SKIP() << "llvm-rc was not found when configuring; orvanta.rc was not compiled";
#else
    const auto bytes = read_file(ORVANTA_WINDOWS_RES);
    ASSERT_TRUE(bytes.has_value()) << "cannot read " << ORVANTA_WINDOWS_RES;
    auto parsed = parse_res(*bytes);
    ASSERT_TRUE(parsed.has_value()) << "malformed .res file";
    resources = std::move(*parsed);
#endif
  }

  // Returns the first match and does not look at the language. The pointer refers into resources,
  // so it holds only while that vector is unchanged.
  const Resource* find(std::uint32_t type, std::uint32_t name) const {
    for (const Resource& r : resources)
      if (r.type == type && r.name == name) return &r;
    return nullptr;
  }

  std::vector<Resource> resources;
};

TEST_F(WindowsResources, IconGroup32512HoldsTheSixImagesOfIconIco) {
  const Resource* group = find(kRtGroupIcon, 32512);
  ASSERT_NE(group, nullptr) << "no icon group under 32512 (IDI_APPLICATION)";
  const Bytes& g = group->data;
  ASSERT_GE(g.size(), 6u);
  EXPECT_EQ(le16(g, 0), 0u);
  EXPECT_EQ(le16(g, 2), 1u);
  ASSERT_EQ(le16(g, 4), 6u);
  // A group entry has 14 bytes where the .ico directory has 16: it ends in a 2-byte resource id in
  // place of the 4-byte file offset. Six entries give 6 + 84 = 90 bytes.
  ASSERT_EQ(g.size(), 6u + 6u * 14u);

  const auto ico = read_file(std::string(ORVANTA_ICONS_DIR) + "/icon.ico");
  ASSERT_TRUE(ico.has_value());
  const std::uint32_t sizes[] = {32, 16, 24, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const std::size_t at = 6 + 14 * i;
    // The same index is used in both directories, so the compiled group must keep the order of
    // icon.ico.
    const std::size_t file_entry = 6 + 16 * i;
    EXPECT_EQ(g[at], sizes[i] % 256);      // width, 0 meaning 256
    EXPECT_EQ(g[at + 1], sizes[i] % 256);  // height
    EXPECT_EQ(le16(g, at + 4), 1u);        // planes
    EXPECT_EQ(le16(g, at + 6), 32u);       // bits per pixel
    const std::uint32_t bytes = le32(g, at + 8);
    // The entry's last field is the id of a separate icon resource that holds the pixels.
    const Resource* image = find(kRtIcon, le16(g, at + 12));
    ASSERT_NE(image, nullptr) << "the group names an icon image that is not there";
    ASSERT_EQ(image->data.size(), bytes);
    const std::uint32_t offset = le32(*ico, file_entry + 12);
    // Equal sizes and the bound below must be settled before std::equal, which reads as many bytes
    // from the .ico file as the resource has.
    ASSERT_EQ(le32(*ico, file_entry + 8), bytes);
    ASSERT_LE(std::size_t{offset} + bytes, ico->size());
    EXPECT_TRUE(std::equal(image->data.begin(), image->data.end(), ico->begin() + offset))
        << "the compiled icon image differs from the one in icon.ico";
  }
}

// One node of a VS_VERSIONINFO tree: key, value and children.
struct VersionNode {
  std::string key;
  std::uint32_t type = 0;  // 1: text, 0: binary
  // Raw bytes as stored; for a text node they are UTF-16 and go through text_value.
  Bytes value;
  std::vector<VersionNode> children;
};

// Reads up to a zero or to end and leaves at behind the terminator. Only the low byte of each unit
// is kept, which suits ASCII text. If the terminator is missing, at ends up beyond end, which
// parse_version_node then rejects.
std::string read_utf16_ascii(const Bytes& b, std::size_t& at, std::size_t end) {
  std::string s;
  while (at + 2 <= end && le16(b, at) != 0) {
    s.push_back(static_cast<char>(le16(b, at)));
    at += 2;
  }
  at += 2;
  return s;
}

// Parses the node at offset at and, by recursion, its children. Padding is computed from offsets
// in the whole block, so the root has to start at 0. One malformed node makes the entire parse
// fail.
std::optional<VersionNode> parse_version_node(const Bytes& b, std::size_t at) {
  if (at + 6 > b.size()) return std::nullopt;
  // The stored length spans the key, the value and the children as well as the 6-byte header.
  const std::size_t end = at + le16(b, at);
  const std::uint32_t value_length = le16(b, at + 2);
  VersionNode node;
  node.type = le16(b, at + 4);
  // Rejecting lengths under 6 also means that the loop over children moves forward with every
  // child it accepts.
  if (end > b.size() || end < at + 6) return std::nullopt;
  std::size_t field = at + 6;
  node.key = read_utf16_ascii(b, field, end);
  field = align4(field);
  // Text lengths count 16-bit units and binary ones bytes: "0.2.0" with its terminator is 6 units,
  // so 12 bytes, while a binary length of 52 is 52 bytes.
  const std::size_t value_bytes = node.type == 1 ? value_length * 2u : value_length;
  if (field + value_bytes > end) return std::nullopt;
  node.value.assign(b.begin() + static_cast<std::ptrdiff_t>(field),
                    b.begin() + static_cast<std::ptrdiff_t>(field + value_bytes));
  field = align4(field + value_bytes);
  // What remains after the value is children; fewer than 6 bytes cannot hold another header.
  while (field + 6 <= end) {
    auto child = parse_version_node(b, field);
    if (!child) return std::nullopt;
    field = align4(field + le16(b, field));
    node.children.push_back(std::move(*child));
  }
  return node;
}

std::string text_value(const VersionNode& node) {
  std::size_t at = 0;
  return read_utf16_ascii(node.value, at, node.value.size());
}

TEST_F(WindowsResources, VersionInfoIsOrvanta0_2_0ByQuarvell) {
  const Resource* version = find(kRtVersion, 1);
  ASSERT_NE(version, nullptr);
  const auto root = parse_version_node(version->data, 0);
  ASSERT_TRUE(root.has_value()) << "malformed VS_VERSIONINFO";
  EXPECT_EQ(root->key, "VS_VERSION_INFO");

  const Bytes& fixed = root->value;  // VS_FIXEDFILEINFO
  ASSERT_EQ(fixed.size(), 52u);
  EXPECT_EQ(le32(fixed, 0), 0xfeef04bdu);
  EXPECT_EQ(le32(fixed, 8), 0x00000002u) << "file version 0.2";
  EXPECT_EQ(le32(fixed, 12), 0x00000000u) << "file version .0.0";
  EXPECT_EQ(le32(fixed, 16), 0x00000002u) << "product version 0.2";
  EXPECT_EQ(le32(fixed, 20), 0x00000000u) << "product version .0.0";
  EXPECT_EQ(le32(fixed, 32), 0x00040004u) << "VOS_NT_WINDOWS32";
  EXPECT_EQ(le32(fixed, 36), 1u) << "VFT_APP";

  std::map<std::string, std::string> strings;
  Bytes translation;
  for (const VersionNode& block : root->children) {
    if (block.key == "StringFileInfo") {
      ASSERT_EQ(block.children.size(), 1u);
      // The key spells language and code page in hexadecimal: 0409, and 04B0, which is 1200. The
      // translation checked at the end must name the same pair.
      EXPECT_EQ(block.children[0].key, "040904B0");
      for (const VersionNode& value : block.children[0].children) strings[value.key] = text_value(value);
    } else if (block.key == "VarFileInfo") {
      ASSERT_EQ(block.children.size(), 1u);
      EXPECT_EQ(block.children[0].key, "Translation");
      translation = block.children[0].value;
    }
  }
  const std::map<std::string, std::string> expected{
      {"CompanyName", "quarvell"}, {"FileDescription", "orvanta"}, {"FileVersion", "0.2.0"},
      {"ProductName", "orvanta"},  {"ProductVersion", "0.2.0"},
  };
  // Comparing whole maps reports a missing or additional string as well as a wrong value.
  EXPECT_EQ(strings, expected);
  // Without a VarFileInfo block translation is still empty, and this stops the test before the
  // reads below.
  ASSERT_EQ(translation.size(), 4u);
  EXPECT_EQ(le16(translation, 0), 0x0409u);
  EXPECT_EQ(le16(translation, 2), 1200u);
}

TEST_F(WindowsResources, ManifestOneIsTheManifestFileAskingOnlyForCommonControls6) {
  const Resource* manifest = find(kRtManifest, 1);
  ASSERT_NE(manifest, nullptr);
  const auto file = read_file(std::string(ORVANTA_WINDOWS_DIR) + "/orvanta.exe.manifest");
  ASSERT_TRUE(file.has_value());
  // The resource must be the file byte for byte, so the text checks below, made on the file, hold
  // for the embedded manifest too.
  EXPECT_EQ(manifest->data, *file);

  const std::string text(file->begin(), file->end());
  // Counts plain text matches without parsing XML. The tag names searched without a closing
  // bracket match whatever attributes follow, and closing tags do not count because of their
  // slash.
  auto occurrences = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("<dependency>"), 1u);
  EXPECT_EQ(occurrences("<assemblyIdentity"), 1u) << "only the dependency's identity";
  EXPECT_EQ(occurrences("<trustInfo"), 0u);
  EXPECT_EQ(occurrences("<application"), 0u);
  for (const char* attribute : {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                                "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_EQ(occurrences(attribute), 1u) << attribute;
}

}  // namespace
