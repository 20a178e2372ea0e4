/*
 * Builds a skeleton asset wholly in memory: skeleton JSON, a matching atlas text and a one-row
 * texture, all handed to the loader together. Names tie the pieces: part i becomes slot "s<i>"
 * showing region "r<i>", and "page.png" links the atlas to the texture. Failed expectations mark
 * the running test as failed without stopping the function.
 */
#include "engine/renderers/test_support/skeleton_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvanta::engine::testing {

std::shared_ptr<loader::SkeletonDataAsset> fixture_skeleton(render::Device& device,
                                                            const std::vector<FixturePart>& parts,
                                                            const std::vector<std::array<std::uint8_t, 4>>& texels) {
  std::ostringstream json, atlas;
  json << R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}], "slots": [)";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const FixturePart& p = parts[i];
    // Values go into the JSON unescaped, so they must not contain quotes. The object stays open
    // for the optional dark colour.
    json << (i ? ", " : "") << R"({"name": "s)" << i << R"(", "bone": "root", "attachment": "r)" << i
         << R"(", "blend": ")" << p.blend << R"(", "color": ")" << p.color << '"';
    if (!p.dark.empty()) json << R"(, "dark": ")" << p.dark << '"';
    json << "}";
  }
  json << R"(], "skins": [{"name": "default", "attachments": {)";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const FixturePart& p = parts[i];
    // A default part 0 gives "s0": {"r0": {"x": 0, "y": 0, "width": 1, "height": 1}}.
    json << (i ? ", " : "") << R"("s)" << i << R"(": {"r)" << i << R"(": {"x": )" << p.x << R"(, "y": )" << p.y
         << R"(, "width": )" << p.width << R"(, "height": )" << p.height << "}}";
  }
  json << "}}]}";
  const int width = static_cast<int>(texels.size());
  atlas << "\npage.png\nsize: " << width << ",1\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n";
  // Parts may share a texel, since each gets its own 1 × 1 region at x = texel, which must be
  // below the page width.
  for (std::size_t i = 0; i < parts.size(); ++i)
    atlas << "r" << i << "\n  rotate: false\n  xy: " << parts[i].texel << ", 0\n  size: 1, 1\n  orig: 1, 1\n"
          << "  offset: 0, 0\n  index: -1\n";

  std::vector<std::uint8_t> rgba;
  for (const auto& t : texels) rgba.insert(rgba.end(), t.begin(), t.end());
  const render::TextureDesc desc{width, 1, render::Filter::Nearest, render::Wrap::Clamp};
  auto handle = device.create_texture(desc, rgba);
  EXPECT_TRUE(handle.ok()) << handle.message();
  auto image = std::make_shared<loader::ImageAsset>(width, 1, rgba);
  // Without a texture an empty handle stands in, so the asset is still built.
  auto texture = std::make_shared<loader::TextureAsset>(image, desc, handle ? *handle : render::TextureHandle{});
  auto asset = loader::make_skeleton_data_asset("fixture", {"fixture.json", json.str()}, {"fixture.atlas", atlas.str()},
                                                {{"page.png", texture}});
  EXPECT_EQ(asset->error(), "");
  return asset;
}

}  // namespace orvanta::engine::testing
