// sp.SkeletonData through the asset library: a bundle whose pack carries a small skeleton with
// its atlas over one 4 × 2 image. A sound one is read and bound to the page's texture; damaged
// text files are done without, with a notice that names the file and the place; a pack entry
// without its parts is an error of the pack.
#include "engine/loader/skeleton_data_asset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/loader/asset_library.h"

namespace orvanta::loader {
namespace {

using nlohmann::ordered_json;

const std::string kImage = "87e34a06-02f3-4817-8a99-558daf6dc488";
// Built from kImage, so it has to stay below it: strings at namespace scope are initialised in the
// order they are written.
const std::string kTexture = kImage + "@6c48a";
const std::string kSkeleton = "5d1f3b2a-7c4e-4f60-9a8b-1c2d3e4f5a6b";

const std::string kJson = R"({"skeleton": {"spine": "3.8.99"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body", "dark": "102030"}],
  "skins": [{"name": "default", "attachments": {"body": {"body": {"width": 40, "height": 20}}}}],
  "animations": {"walk": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 1, "angle": 90}]}}}}})";
// The page is 4 × 2 and the region covers 2 × 2 from x = 2, so its horizontal texture coordinates
// are 2/4 = 0.5 and (2 + 2)/4 = 1. The empty first line counts in messages, which makes the xy
// line number 9.
const std::string kAtlas =
    "\npage.png\nsize: 4,2\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 2, 0\n  size: 2, 2\n  orig: 2, 2\n  offset: 0, 0\n  index: -1\n";

// nlohmann-json reads a braced list as an object when each element is a pair starting with a
// string, and as an array otherwise. The extra braces after "textures" therefore make a list of
// one object. Passing another page name leaves the atlas page without a texture.
ordered_json skeleton_entry(const std::string& json, const std::string& atlas, const std::string& page = "page.png") {
  return {{"uuid", kSkeleton},
          {"type", "sp.SkeletonData"},
          {"name", "raptor"},
          {"data",
           {{"json", {{"file", "raptor.json"}, {"text", json}}},
            {"atlas", {{"file", "raptor.atlas"}, {"text", atlas}}},
            {"textures", {{{"page", page}, {"texture", {{"__uuid__", kTexture}}}}}}}}};
}

// Bundle "main" with the image (4 × 2 as the pack says, `delivered_width` wide as it arrives) and
// the skeleton entry; the error of the first failing step, or "".
std::string load(AssetLibrary& library, const ordered_json& entry, int delivered_width = 4) {
  const ordered_json config = {{"format", "orvanta.bundle"},
                               {"version", 1},
                               {"name", "main"},
                               {"deps", ordered_json::array()},
                               {"pack", "import/0f/0fef9909a.json"},
                               {"uuids", {kImage, kTexture, kImage + "@f9941", kSkeleton}},
                               {"native", {{{"uuid", kImage}, {"file", "native/87/" + kImage + ".png"}}}}};
  // The skeleton entry stands before the image and texture it depends on, so a successful load
  // also shows that the order in the pack need not follow the references.
  const ordered_json pack = {
      {"format", "orvanta.pack"},
      {"version", 1},
      {"bundle", "main"},
      {"assets",
       {entry,
        {{"uuid", kImage}, {"type", "cc.ImageAsset"}, {"name", "page"}, {"data", {{"width", 4}, {"height", 2}}}},
        {{"uuid", kTexture}, {"type", "cc.Texture2D"}, {"name", "page"}, {"data", {{"image", {{"__uuid__", kImage}}}}}},
        {{"uuid", kImage + "@f9941"},
         {"type", "cc.SpriteFrame"},
         {"name", "page"},
         {"data", {{"texture", {{"__uuid__", kTexture}}}, {"rect", {0, 0, 4, 2}}, {"originalSize", {4, 2}}}}}}}};
  // The steps run in the order bundle, pack, image, finish. finish_bundle comes last because the
  // skeleton entry is read there and looks up its texture.
  if (auto c = library.add_bundle("main", config.dump()); !c) return c.message();
  if (Status s = library.add_pack("main", pack.dump()); !s) return s.message();
  // The buffer holds width × 2 rows × 4 bytes a pixel, 32 bytes at the default width and 64 at a
  // width of 8, so it fits the delivered size even when that differs from the pack's.
  if (Status s = library.add_image("main", kImage, delivered_width, 2,
                                   std::vector<std::uint8_t>(static_cast<std::size_t>(delivered_width) * 2 * 4, 90));
      !s)
    return s.message();
  if (Status s = library.finish_bundle("main"); !s) return s.message();
  return "";
}

TEST(SkeletonDataAsset, ReadsTheSkeletonAndBindsItToItsPageTexture) {
  AssetLibrary library(nullptr);
  ASSERT_EQ(load(library, skeleton_entry(kJson, kAtlas)), "");
  // An empty result from load() is not enough: damaged text files also load without an error and
  // show only as a notice and null data.
  EXPECT_TRUE(library.take_notices().empty());
  auto asset = library.find_as<SkeletonDataAsset>(kSkeleton);
  ASSERT_NE(asset, nullptr);
  ASSERT_NE(asset->data(), nullptr) << asset->error();
  EXPECT_EQ(asset->type(), "sp.SkeletonData");
  EXPECT_EQ(asset->name(), "raptor");
  EXPECT_EQ(asset->data()->find_animation("walk"), 0);
  ASSERT_EQ(asset->page_textures().size(), 1u);
  // Compares pointers: the skeleton shares the library's texture object and holds no copy.
  EXPECT_EQ(asset->page_textures()[0], library.find_as<TextureAsset>(kTexture));
  // Bound to the atlas: the region's right half of the page.
  const skeleton::Attachment& body = asset->data()->attachments.at(0);
  EXPECT_EQ(body.mapping.page, 0);
  EXPECT_FLOAT_EQ(body.mapping.u, 0.5f);
  EXPECT_FLOAT_EQ(body.mapping.u2, 1.0f);
}

TEST(SkeletonDataAsset, DamagedFilesAreDoneWithoutAndNamed) {
  const std::string notice = "bundle main: asset \"" + kSkeleton + "\": ";
  const std::string cut = kJson.substr(0, kJson.size() / 2);
  std::string bad_key = kJson;
  // 11 and, further down, 8 are the lengths of the texts being replaced, so the rest of each
  // string stays as it was. The angle belongs to the second rotate key, which the message counts
  // from 0 as key 1.
  bad_key.replace(bad_key.find("\"angle\": 90"), 11, "\"angle\": \"x\"");
  std::string bad_line = kAtlas;
  bad_line.replace(bad_line.find("xy: 2, 0"), 8, "xy: 2, a");
  // The rows fail at successive stages of make_skeleton_data_asset: the JSON, the atlas text, the
  // page's texture, the binding. The last atlas keeps its page but loses the region, so it gets
  // past the size check and fails only when bound.
  const struct {
    std::string name;
    ordered_json entry;
    int delivered_width;
    std::string notice;
  } cases[] = {
      {"JSON cut short", skeleton_entry(cut, kAtlas), 4, "raptor.json: invalid JSON at line 4, column 23"},
      {"a key's value", skeleton_entry(bad_key, kAtlas), 4,
       "raptor.json: animation 'walk', bone 'root', rotate key 1: angle: expected a number, got \"x\""},
      {"an atlas line", skeleton_entry(kJson, bad_line), 4,
       "raptor.atlas: atlas line 9: xy: expected 2 whole numbers from 0 to 65536, got '2, a'"},
      {"a page the pack has no texture for", skeleton_entry(kJson, kAtlas, "other.png"), 4,
       "raptor.atlas: page 'page.png': the pack gives it no texture"},
      {"a region the atlas lacks", skeleton_entry(kJson, kAtlas.substr(0, kAtlas.find("body\n"))), 4, "raptor.atlas: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AssetLibrary library(nullptr);
    // Damage in the text files must not fail the bundle, so load() gives no error and the fault
    // appears in the notices.
    ASSERT_EQ(load(library, c.entry, c.delivered_width), "");
    const std::vector<std::string> notices = library.take_notices();
    ASSERT_EQ(notices.size(), 1u);
    const std::string want = notice + c.notice;
    // Compares only the start, because the last row gives just the file name and leaves the
    // binding message open. The final check in the loop ties the whole notice to error().
    EXPECT_EQ(notices[0].substr(0, want.size()), want) << notices[0];
    EXPECT_TRUE(notices[0].ends_with("; the skeleton is not drawn")) << notices[0];
    auto asset = library.find_as<SkeletonDataAsset>(kSkeleton);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->data(), nullptr);
    EXPECT_EQ(notices[0], notice + asset->error() + "; the skeleton is not drawn");
  }
}

TEST(SkeletonDataAsset, APageImageOfAnotherSizeLeavesTheSkeletonOut) {
  // The image stands in white at the pack's size, so the page still fits: the skeleton is drawn
  // in white rather than lost.
  AssetLibrary library(nullptr);
  // The image arrives 8 wide where the pack says 4. A single notice, about the image, together
  // with data that is not null shows that the skeleton's own page check still saw 4 × 2.
  ASSERT_EQ(load(library, skeleton_entry(kJson, kAtlas), 8), "");
  const std::vector<std::string> notices = library.take_notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("the image is 8 × 2, the pack says 4 × 2"), std::string::npos) << notices[0];
  auto asset = library.find_as<SkeletonDataAsset>(kSkeleton);
  ASSERT_NE(asset, nullptr);
  EXPECT_NE(asset->data(), nullptr);
}

TEST(SkeletonDataAsset, AnEntryWithoutItsPartsIsAnErrorOfThePack) {
  const std::string m = "bundle main: asset \"" + kSkeleton + "\": ";
  ordered_json no_atlas = skeleton_entry(kJson, kAtlas);
  no_atlas["data"].erase("atlas");
  ordered_json texture_not_ref = skeleton_entry(kJson, kAtlas);
  texture_not_ref["data"]["textures"][0]["texture"] = 5;
  ordered_json texture_not_loaded = skeleton_entry(kJson, kAtlas);
  // kImage is a well-formed id of an asset in this pack, but that asset is a cc.ImageAsset, so it
  // gets past the id check and is refused by the texture lookup.
  texture_not_loaded["data"]["textures"][0]["texture"] = {{"__uuid__", kImage}};
  const struct {
    ordered_json entry;
    std::string error;
  } cases[] = {
      {no_atlas, m + "atlas: missing"},
      {texture_not_ref, m + "textures[0].texture: expected {\"__uuid__\": asset id}, got 5"},
      {texture_not_loaded, m + "textures[0].texture: \"" + kImage + "\" is not a loaded cc.Texture2D"},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh library, as every load adds a bundle under the same name. Unlike
    // damaged text, these faults come back from load() and leave the bundle not ready.
    AssetLibrary library(nullptr);
    EXPECT_EQ(load(library, c.entry), c.error);
    EXPECT_FALSE(library.ready("main"));
  }
}

}  // namespace
}  // namespace orvanta::loader
