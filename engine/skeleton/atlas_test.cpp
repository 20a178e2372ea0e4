// The text atlas: pages and regions in both layouts, rotated regions, and what binding gives
// region and mesh attachments (corners from the stripped image, page texture coordinates); and the
// messages of damaged atlases.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_test_support.h"

namespace orvanta::skeleton {
namespace {

// "upright" lies at (2, 4), 10 × 6 of an original 14 × 8 with 1 px stripped left and 2 below;
// "turned" at (20, 0), 10 × 6 stored turned, so it covers 6 × 10 pixels of the 64 × 32 page.
const char* const kAtlas = R"(
page.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
upright
  rotate: false
  xy: 2, 4
  size: 10, 6
  orig: 14, 8
  offset: 1, 2
  index: -1
turned
  rotate: true
  xy: 20, 0
  size: 10, 6
  orig: 10, 6
  offset: 0, 0
  index: 3

second.png
size: 16,16
format: RGBA4444
filter: Nearest,MipMapLinearLinear
repeat: xy
pma: true
tiny
  bounds: 1, 2, 4, 3
  offsets: 1, 2, 6, 7
  split: 1, 1, 1, 1
)";

// Skeleton under test: one bone, one slot without a setup attachment, and four attachments whose
// paths name regions of the first page. "big" is 28 × 16, twice the 14 × 8 original of "upright",
// so the stripped pixels show up in its corners as whole units. "side" has exactly the original
// size of "turned", which leaves only its texture corners of interest. The two meshes carry
// vertices but no triangles, since only their texture coordinates are read.
const char* const kSkeleton = R"({"bones": [{"name": "root"}],
  "slots": [{"name": "s", "bone": "root"}],
  "skins": [{"name": "default", "attachments": {"s": {
    "big": {"path": "upright", "width": 28, "height": 16},
    "side": {"path": "turned", "width": 10, "height": 6},
    "mesh": {"type": "mesh", "path": "turned", "uvs": [1, 0, 0, 1], "triangles": [], "vertices": [0, 0, 0, 0]},
    "flat": {"type": "mesh", "path": "upright", "uvs": [0.5, 0.5], "triangles": [], "vertices": [0, 0]}}}}]})";

// "upright" and "turned" use the 3.x properties and "tiny" the 4.x ones, so one text shows both
// layouts filling the same fields, even side by side in one file.
TEST(Atlas, PagesAndRegionsInBothLayouts) {
  auto atlas = read_atlas(kAtlas);
  ASSERT_TRUE(atlas) << atlas.message();
  ASSERT_EQ(atlas->pages.size(), 2u);
  EXPECT_EQ(atlas->pages[0].name, "page.png");
  EXPECT_EQ(atlas->pages[0].width, 64);
  EXPECT_EQ(atlas->pages[0].min_filter, "Linear");
  // The filter line gives the minifying filter first and the magnifying one second; the second
  // page has two different words, so swapping them would fail here.
  EXPECT_EQ(atlas->pages[1].mag_filter, "MipMapLinearLinear");
  EXPECT_EQ(atlas->pages[1].repeat, "xy");
  EXPECT_TRUE(atlas->pages[1].premultiplied_alpha);
  const AtlasRegion* upright = atlas->find("upright");
  ASSERT_NE(upright, nullptr);
  EXPECT_EQ(upright->original_width, 14);
  EXPECT_EQ(upright->offset_y, 2);
  // Texture coordinates are pixels divided by the page size, with v growing downwards from the
  // top: u is x = 2 over 64, and v2 is y + height = 4 + 6 over 32.
  EXPECT_FLOAT_EQ(upright->mapping.u, 2.0f / 64);
  EXPECT_FLOAT_EQ(upright->mapping.v2, 10.0f / 32);
  const AtlasRegion* turned = atlas->find("turned");
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(turned->mapping.rotated);
  EXPECT_EQ(turned->index, 3);
  EXPECT_FLOAT_EQ(turned->mapping.u2, 26.0f / 64);  // 6 px wide on the page
  // The upright width of 10 runs down the page once the region is turned: 0 + 10 over 32.
  EXPECT_FLOAT_EQ(turned->mapping.v2, 10.0f / 32);
  const AtlasRegion* tiny = atlas->find("tiny");
  ASSERT_NE(tiny, nullptr);
  // Pages count from 0 in file order, and a region belongs to the page whose header came last
  // before it.
  EXPECT_EQ(tiny->page, 1);
  // The 4.x layout: bounds x, y, width, height; offsets x, y, original width, original height.
  EXPECT_EQ((std::array{tiny->x, tiny->y, tiny->width, tiny->height}), (std::array{1, 2, 4, 3}));
  EXPECT_EQ((std::array{tiny->offset_x, tiny->offset_y, tiny->original_width, tiny->original_height}),
            (std::array{1, 2, 6, 7}));
  EXPECT_TRUE(tiny->has_split);
  EXPECT_EQ(atlas->find("nothing"), nullptr);
}

// "big" comes from a region with stripped edges. Its corners must shrink to the pixels that are
// really packed, or the image would be stretched over the full 28 × 16.
TEST(Atlas, BindingPlacesRegionsOnTheStrippedImage) {
  auto atlas = read_atlas(kAtlas);
  auto data = read_skeleton_json(kSkeleton);
  // Both results are checked before either is dereferenced; a failed one holds no value to bind.
  ASSERT_TRUE(atlas && data);
  ASSERT_TRUE(bind_atlas(*data, *atlas).ok());
  // Binding also hands the page names to the skeleton data in atlas order, including second.png,
  // which no attachment here uses.
  EXPECT_EQ(data->atlas_pages, (std::vector<std::string>{"page.png", "second.png"}));
  // The skin lookup takes a slot index and an attachment name's index, not the text, and gives the
  // place in the attachments array.
  const Attachment& big = data->attachments[data->skins[0].find(0, data->find_attachment_name("big"))];
  // Two units per pixel: x0 = −14 + 1·2, y0 = −8 + 2·2, then 10 × 6 pixels of 2 units.
  const std::array<float, 8> corners{-12, -4, -12, 8, 8, 8, 8, -4};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(big.region_offsets[i], corners[i], 1e-5f) << i;
  // Corner order is bottom-left, upper-left, upper-right, bottom-right, as x, y pairs. The
  // skeleton's y grows upwards and v downwards, so the bottom corners take the larger v, 10/32.
  const std::array<float, 8> uvs{2.0f / 64, 10.0f / 32, 2.0f / 64, 4.0f / 32, 12.0f / 64, 4.0f / 32, 12.0f / 64, 10.0f / 32};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(big.region_uvs[i], uvs[i]) << i;
}

TEST(Atlas, RotatedRegionsTurnTheirTextureCorners) {
  auto atlas = read_atlas(kAtlas);
  auto data = read_skeleton_json(kSkeleton);
  ASSERT_TRUE(atlas && data);
  ASSERT_TRUE(bind_atlas(*data, *atlas).ok());
  const Attachment& side = data->attachments[data->skins[0].find(0, data->find_attachment_name("side"))];
  // The image's top-left is stored at the bottom-left of its place: BL (u2, v2), UL (u, v2),
  // UR (u, v), BR (u2, v).
  const float u = 20.0f / 64, u2 = 26.0f / 64, v = 0, v2 = 10.0f / 32;
  // Same corner order as for an upright region, but each corner takes the coordinates that the
  // corner before it would have there: bottom-left gets (u2, v2) where an upright region has (u,
  // v2).
  const std::array<float, 8> uvs{u2, v2, u, v2, u, v, u2, v};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(side.region_uvs[i], uvs[i]) << i;
}

// Mesh coordinates are read back through a posed Skeleton, so this covers the path from binding to
// what is drawn, for a turned and an upright region.
TEST(Atlas, MeshTextureCoordinatesMapIntoTheRegion) {
  auto atlas = read_atlas(kAtlas);
  auto data = read_skeleton_json(kSkeleton);
  ASSERT_TRUE(atlas && data);
  ASSERT_TRUE(bind_atlas(*data, *atlas).ok());
  // Binding has to come first: from here on the data is const, and the original result is moved
  // from and not used again.
  auto shared = std::make_shared<const SkeletonData>(std::move(*data));
  // "flat" asks for the middle, (0.5, 0.5), and the expected point is the middle of the packed 10
  // × 6 pixels at (2, 4): (2 + 5) / 64 = 0.109375 and (4 + 3) / 32 = 0.21875.
  for (auto [name, want] : {std::pair{"mesh", glm::vec2(20.0f / 64, 0)}, {"flat", glm::vec2(0.109375f, 0.21875f)}}) {
    // Show the mesh: a one-key attachment animation would do; here the setup attachment is
    // swapped on a copy of the data.
    SkeletonData copy = *shared;
    // The slot names no setup attachment of its own, so without this nothing would be shown to
    // read coordinates from.
    copy.slots[0].attachment_name = copy.find_attachment_name(name);
    Skeleton s(std::make_shared<const SkeletonData>(std::move(copy)));
    // Guards the reads below: they are about a mesh's first vertex, so another attachment type
    // must end the test here.
    ASSERT_EQ(s.draw_order()[0].type, AttachmentType::Mesh);
    // mesh: image top-right (1, 0) of the turned region is its page corner (u, v).
    EXPECT_NEAR(s.uvs()[0].x, want.x, 1e-6f) << name;
    EXPECT_NEAR(s.uvs()[0].y, want.y, 1e-6f) << name;
  }
}

// All four attachments lack their region in this atlas, yet the message names just one: binding
// stops at the first it cannot place. The atlas itself is valid, and shows that orig, offset and
// rotate may be left out.
TEST(Atlas, BindingNamesTheAttachmentWithoutARegion) {
  auto atlas = read_atlas("p.png\nsize: 4,4\nother\n  xy: 0, 0\n  size: 1, 1\n");
  auto data = read_skeleton_json(kSkeleton);
  ASSERT_TRUE(atlas && data);
  EXPECT_EQ(bind_atlas(*data, *atlas).message(), "skin 'default', slot 's', attachment 'big': no atlas region 'upright'");
}

// One refused text with its whole expected message. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct DamagedAtlas {
  const char* name;
  const char* text;
  const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const DamagedAtlas& c, std::ostream* os) { *os << c.name; }

const DamagedAtlas kDamaged[] = {
    {"Empty", "", "atlas line 1: expected a page, found none"},
    {"StartsWithAProperty", "size: 4,4\n", "atlas line 1: expected a page's image name, got 'size: 4,4'"},
    {"SizeOneNumber", "p.png\nsize: 64\n", "atlas line 2: size: expected 2 whole numbers from 1 to 65536, got '64'"},
    {"SizeTooBig", "p.png\nsize: 99999, 4\n", "atlas line 2: size: expected 2 whole numbers from 1 to 65536, got '99999, 4'"},
    {"UnknownFormat", "p.png\nformat: RGBA\n",
     "atlas line 2: format: expected Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888 or RGBA8888, got 'RGBA'"},
    {"OneFilter", "p.png\nfilter: Linear\n",
     "atlas line 2: filter: expected two of Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest, "
     "MipMapNearestLinear, MipMapLinearLinear, got 'Linear'"},
    {"UnknownRepeat", "p.png\nrepeat: both\n", "atlas line 2: repeat: expected x, y, xy or none, got 'both'"},
    {"XyText", "p.png\nsize: 8,8\nr\n  xy: a, 4\n", "atlas line 4: xy: expected 2 whole numbers from 0 to 65536, got 'a, 4'"},
    {"XyThreeNumbers", "p.png\nsize: 8,8\nr\n  xy: 1, 2, 3\n",
     "atlas line 4: xy: expected 2 whole numbers from 0 to 65536, got '1, 2, 3'"},
    {"OddAngle", "p.png\nsize: 8,8\nr\n  rotate: 45\n", "atlas line 4: rotate: expected true, false, 0 or 90, got '45'"},
    {"OffsetsThreeNumbers", "p.png\nsize: 8,8\nr\n  offsets: 1, 2, 3\n",
     "atlas line 4: offsets: expected 4 whole numbers from 0 to 65536, got '1, 2, 3'"},
    {"IndexBelowNone", "p.png\nsize: 8,8\nr\n  index: -2\n",
     "atlas line 4: index: expected a whole number from -1 to 1073741824, got '-2'"},
    {"RegionPastThePage", "p.png\nsize: 8,8\nr\n  xy: 4, 0\n  size: 5, 2\n", "atlas line 3: region 'r' passes the edge of page 'p.png' (8 x 8)"},
    // Turned, the 5 × 2 region covers 2 × 5 pixels: it fits across, not down.
    {"TurnedRegionPastThePage", "p.png\nsize: 8,8\nr\n  rotate: true\n  xy: 0, 4\n  size: 5, 2\n",
     "atlas line 3: region 'r' passes the edge of page 'p.png' (8 x 8)"},
    {"PageWithoutSize", "p.png\nr\n  size: 1, 1\n", "atlas line 2: region 'r': page 'p.png' has no size"},
    {"OffsetPastTheOriginal", "p.png\nsize: 8,8\nr\n  size: 4, 4\n  orig: 4, 4\n  offset: 1, 0\n",
     "atlas line 3: region 'r': its offset and size pass its original size"},
};

class DamagedAtlasTest : public ::testing::TestWithParam<DamagedAtlas> {};

// Compares the complete message, so rewording an error or changing a range in the parser needs the
// same change in the table.
TEST_P(DamagedAtlasTest, RefusedWithItsMessage) {
  const auto result = read_atlas(GetParam().text);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), GetParam().error);
}

// The last argument names each case after its row instead of its position, so adding a row in the
// middle does not rename the others.
INSTANTIATE_TEST_SUITE_P(Atlas, DamagedAtlasTest, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedAtlas>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta::skeleton
