/*
 * Runs the image commands by name through the fixture and compares their answers. Inputs are built
 * in memory: png_of writes a real PNG from known pixels, and png_header makes only a header, to
 * claim sizes that no pixel data backs. The first test follows an image from creation to closing,
 * the second goes through refusals and checks that none left a resource, and the third writes
 * files into a temporary folder to see which paths are read. Error texts are compared in full, so
 * rewording one in the shell breaks a test here.
 */
#include "shell/src/image_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orvanta {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;
using ImageCommands = testing::CommandTest;

// Two pixels, red then half-transparent blue.
const std::vector<std::uint8_t> kPixels{255, 0, 0, 255, 0, 0, 255, 128};

// stb hands the encoded bytes to a callback, so the lambda appends them to `out`, which it reaches
// through the context pointer. The stride is width * 4, as the rows lie without gaps.
std::vector<std::uint8_t> png_of(const std::vector<std::uint8_t>& rgba, int width, int height) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(context)->insert(static_cast<std::vector<std::uint8_t>*>(context)->end(),
                                                                 bytes, bytes + size);
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

// The start of a PNG whose header claims width × height; stb reads the size from it alone.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height) {
  // The eight signature bytes, then the header chunk: its length, 13, as four big-endian bytes,
  // and its type.
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height}) {
    // PNG numbers are big-endian: 10000 is 0x2710 and goes out as 0, 0, 0x27, 0x10.
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) png.push_back(b);  // RGBA, 8 bits; CRC
  return png;
}

TEST_F(ImageCommands, AnImageFromRgbaOrEncodedBytesAnswersItsSizeAndPixels) {
  // Both ways in share one body; the same pixels are expected from each because PNG loses nothing,
  // alpha included.
  for (const json& args : {json{{"rgba", kPixels}, {"width", 2}, {"height", 1}}, json{{"bytes", png_of(kPixels, 2, 1)}}}) {
    const bool raw = args.contains("rgba");
    SCOPED_TRACE(raw ? "image:new" : "image:from-bytes");
    const auto rid = run(raw ? "image:new" : "image:from-bytes", args);
    ASSERT_TRUE(rid.ok()) << rid.message();
    const auto size = run("image:size", {{"rid", *rid}});
    ASSERT_TRUE(size.ok()) << size.message();
    EXPECT_EQ(*size, (json{{"width", 2}, {"height", 1}}));
    const auto rgba = run("image:rgba", {{"rid", *rid}});
    ASSERT_TRUE(rgba.ok()) << rgba.message();
    EXPECT_EQ(*rgba, json(kPixels));
    ASSERT_TRUE(run("resource:close", {{"rid", *rid}}).ok());
    // Closing takes the image out of the table, so its id is answered like one that never existed.
    EXPECT_EQ(run("image:size", {{"rid", *rid}}).message(), "no image with id " + rid->dump());
  }
}

TEST_F(ImageCommands, RefusesBadArgumentsAndHugeSizesBeforeDecoding) {
  const std::string limits = " pixels (at most 16384 on a side and 16777216 in all)";
  // The sizes hit separate limits: 20000 x 1 has few pixels but too long a side, while 5000 x 5000
  // has both sides allowed and 25000000 pixels, over 16777216. Their empty "rgba" also shows that
  // the size is checked before the byte count.
  const struct {
    const char* command;
    json args;
    std::string error;
  } cases[] = {
      {"image:new", {{"rgba", kPixels}, {"width", 2}}, "invalid arguments for image:new: \"height\" must be a whole number"},
      {"image:new", {{"rgba", {1, 256}}, {"width", 1}, {"height", 1}},
       "invalid arguments for image:new: \"rgba\" must be an array of byte values (0 to 255)"},
      {"image:new", {{"rgba", kPixels}, {"width", 1}, {"height", 1}},
       "the RGBA bytes of a 1 x 1 image are 4, not 8"},
      {"image:new", {{"rgba", json::array()}, {"width", 0}, {"height", 1}},
       "an image must be at least 1 x 1 pixels, not 0 x 1"},
      {"image:new", {{"rgba", json::array()}, {"width", 20000}, {"height", 1}},
       "the image is too large: 20000 x 1" + limits},
      {"image:new", {{"rgba", json::array()}, {"width", 5000}, {"height", 5000}},
       "the image is too large: 5000 x 5000" + limits},
      {"image:from-bytes", {{"bytes", png_header(10000, 10000)}}, "the image is too large: 10000 x 10000" + limits},
      {"image:from-bytes", {{"bytes", png_header(100000, 1)}}, "the image is too large: 100000 x 1" + limits},
      {"image:from-bytes", {{"bytes", {1, 2, 3, 4}}}, "cannot decode the image: unknown image type"},
      {"image:from-bytes", {{"bytes", json::array()}}, "cannot decode the image: no bytes"},
      {"image:size", {{"rid", "1"}}, "invalid arguments for image:size: \"rid\" must be a resource id"},
      {"image:rgba", {{"rid", 99}}, "no image with id 99"},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters, since a case may carry a long byte array.
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump().substr(0, 80));
    const auto result = run(c.command, c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.error);
  }
  EXPECT_EQ(services.resources.size(), 0u);
  // Another kind of resource is not an image.
  const std::uint32_t other = services.resources.add([] {});
  EXPECT_EQ(run("image:size", {{"rid", other}}).message(), "no image with id " + std::to_string(other));
}

TEST_F(ImageCommands, FromPathReadsTheApplicationsFilesAndRefusesTheUsers) {
  std::string pattern = (fs::temp_directory_path() / "orvanta-image-path.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` names the new directory afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  services.folders = testing::test_folders();
  services.folders.app_data = (root / "data").string();
  fs::create_directories(root / "data");
  const auto png = png_of(kPixels, 2, 1);
  for (const fs::path& file : {root / "data/icon.png", root / "user.png"}) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  // The link lies inside the allowed folder but leads out of it, so a check of the path's text
  // alone would pass it.
  fs::create_symlink(root / "user.png", root / "data/link.png");

  const auto inside = run("image:from-path", {{"path", (root / "data/icon.png").string()}});
  ASSERT_TRUE(inside.ok()) << inside.message();
  EXPECT_EQ(*run("image:size", {{"rid", *inside}}), (json{{"width", 2}, {"height", 1}}));

  // Three ways out: a plain outside path, the link, and a path that starts in the data folder and
  // climbs out with "..".
  for (const fs::path& out : {root / "user.png", root / "data/link.png", root / "data/../user.png"}) {
    const auto refused = run("image:from-path", {{"path", out.string()}});
    ASSERT_FALSE(refused.ok()) << out;
    EXPECT_EQ(refused.message(), "refused: \"" + out.string() + "\" is outside the application's folders");
  }
  // The resource folder's files are the application's too.
  services.resource_folder = root.string();
  // The same user.png that was refused above is read now, as from_path works out the roots anew at
  // each call.
  EXPECT_TRUE(run("image:from-path", {{"path", (root / "user.png").string()}}).ok());
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvanta
