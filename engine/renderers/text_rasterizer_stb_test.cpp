// The native text rasteriser: the layout rules both platforms share (block size, line placement,
// linear scaling), fonts and fallbacks, the outline band, and its errors.
#include "engine/renderers/text_rasterizer_stb.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace orvanta::engine {
namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> smilesans() { return read_file(std::string(ORVANTA_CONTENT_DIR) + "/smilesans_mini.ttf"); }

TextStyle style(float size, float line_height, TextAlign align = TextAlign::Center) {
  TextStyle s;
  s.size = size;
  s.line_height = line_height;
  s.align = align;
  return s;
}

// The columns and rows of the image that hold ink (alpha above 0) between rows y0 and y1.
struct Ink {
  int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
  int pixels = 0;
};
Ink ink(const TextRaster& r, int row0 = 0, int row1 = -1) {
  if (row1 < 0) row1 = r.height;
  Ink k;
  for (int y = row0; y < row1; ++y) {
    for (int x = 0; x < r.width; ++x) {
      if (r.rgba[(static_cast<size_t>(y) * r.width + x) * 4 + 3] == 0) continue;
      k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x), k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
      ++k.pixels;
    }
  }
  return k;
}

class StbText : public ::testing::Test {
 protected:
  StbTextRasterizer text;
};

TEST_F(StbText, TheBlockIsTheWidestLineByLinesTimesLineHeight) {
  const std::vector<std::string> lines = {"Orvanta", "2D lights and shadows", ""};
  auto m = text.measure(lines, style(20, 30));
  ASSERT_TRUE(m.ok()) << m.message();
  ASSERT_EQ(m->line_widths.size(), 3u);
  EXPECT_GT(m->line_widths[1], m->line_widths[0]);
  EXPECT_EQ(m->line_widths[2], 0.0f);
  EXPECT_EQ(m->width, m->line_widths[1]);
  EXPECT_EQ(m->height, 90.0f);
  // Liberation Sans is metric-compatible with Arial: "Orvanta" at 20 px is about 70 px wide.
  EXPECT_NEAR(m->line_widths[0], 70.0f, 3.0f);
}

TEST_F(StbText, WidthsScaleExactlyWithTheSize) {
  const std::vector<std::string> lines = {"FPS:59.94 frame 16.68 ms"};
  auto big = text.measure(lines, style(40, 40));
  auto small = text.measure(lines, style(13, 13));
  ASSERT_TRUE(big.ok() && small.ok());
  EXPECT_NEAR(small->width / big->width, 13.0f / 40.0f, 1e-5f);
}

TEST_F(StbText, LinesAreAlignedWithinTheBlock) {
  const std::vector<std::string> lines = {"WWWWWWWW", "i"};
  for (const TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
    SCOPED_TRACE(static_cast<int>(align));
    auto r = text.rasterize(lines, style(30, 40, align));
    ASSERT_TRUE(r.ok()) << r.message();
    const Ink second = ink(*r, static_cast<int>(r->block_y) + 40, static_cast<int>(r->block_y) + 80);
    const float line = r->metrics.line_widths[1];
    const float expected = align == TextAlign::Left     ? 0.0f
                           : align == TextAlign::Center ? (r->metrics.width - line) / 2
                                                        : r->metrics.width - line;
    // The "i" stands where its line starts, within its side bearing.
    EXPECT_NEAR(static_cast<float>(second.x0) - r->block_x, expected, 4.0f);
  }
}

TEST_F(StbText, TheEmBoxIsCentredInTheLine) {
  // "H" stands on the baseline, which lies (line height + ascent − descent) / 2 below the line's
  // top, and reaches up to the cap height.
  auto r = text.rasterize(std::vector<std::string>{"H"}, style(40, 100));
  ASSERT_TRUE(r.ok());
  const Ink k = ink(*r);
  const float ascent = 0.905f * 40, descent = 0.212f * 40;  // Liberation Sans hhea
  const float baseline = r->block_y + (100 + ascent - descent) / 2;
  EXPECT_NEAR(static_cast<float>(k.y1 + 1), baseline, 1.0f);
  EXPECT_NEAR(static_cast<float>(k.y1 + 1 - k.y0), 0.716f * 40, 1.5f);  // cap height
}

TEST_F(StbText, GlyphsTakeTheStyleColourWithCoverageAsAlpha) {
  TextStyle s = style(80, 80);
  s.color = {71, 190, 66, 255};
  auto r = text.rasterize(std::vector<std::string>{"I"}, s);
  ASSERT_TRUE(r.ok());
  int solid = 0;
  for (size_t i = 0; i < r->rgba.size(); i += 4) {
    if (r->rgba[i + 3] == 0) continue;
    EXPECT_EQ(r->rgba[i], 71);
    EXPECT_EQ(r->rgba[i + 1], 190);
    EXPECT_EQ(r->rgba[i + 2], 66);
    if (r->rgba[i + 3] == 255) ++solid;
  }
  EXPECT_GT(solid, 100);  // the stem is fully covered
}

TEST_F(StbText, TheOutlineBandSurroundsTheGlyphsBeneathThem) {
  TextStyle s = style(40, 40);
  s.color = {71, 190, 66, 255};
  auto plain = text.rasterize(std::vector<std::string>{"I"}, s);
  s.outline = {true, 4, {8, 0, 0, 77}};
  auto lined = text.rasterize(std::vector<std::string>{"I"}, s);
  ASSERT_TRUE(plain.ok() && lined.ok());
  const Ink a = ink(*plain), b = ink(*lined);
  // Four pixels more ink on every side (one of them fading), the block moved in by the padding.
  EXPECT_NEAR((b.x1 - b.x0) - (a.x1 - a.x0), 8, 1);
  EXPECT_NEAR((b.y1 - b.y0) - (a.y1 - a.y0), 8, 1);
  EXPECT_EQ(lined->block_x - plain->block_x, 4.0f);
  // Inside the stem the glyph colour covers the band; just outside it, the band alone.
  const int cy = (b.y0 + b.y1) / 2, cx = (b.x0 + b.x1) / 2;
  const std::uint8_t* centre = &lined->rgba[(static_cast<size_t>(cy) * lined->width + cx) * 4];
  EXPECT_EQ((std::array<int, 4>{centre[0], centre[1], centre[2], centre[3]}), (std::array<int, 4>{71, 190, 66, 255}));
  const std::uint8_t* band = &lined->rgba[(static_cast<size_t>(cy) * lined->width + b.x0 + 2) * 4];
  EXPECT_EQ((std::array<int, 4>{band[0], band[1], band[2], band[3]}), (std::array<int, 4>{8, 0, 0, 77}));
}

TEST_F(StbText, CjkComesFromTheFallbackFaceNotAsMissingGlyphs) {
  // WenQuanYi's ideographs advance one em; the missing-glyph box of Liberation Sans does not, and
  // a private-use character (in no face) draws that box.
  auto cjk = text.measure(std::vector<std::string>{"可编辑光照系统"}, style(40, 40));
  auto missing = text.measure(std::vector<std::string>{"\xEE\x80\x80"}, style(40, 40));  // U+E000
  ASSERT_TRUE(cjk.ok() && missing.ok());
  EXPECT_NEAR(cjk->width, 7 * 40.0f, 0.5f);
  EXPECT_LT(missing->width, 35.0f);
  auto r = text.rasterize(std::vector<std::string>{"光"}, style(40, 40));
  ASSERT_TRUE(r.ok());
  EXPECT_GT(ink(*r).pixels, 200);
}

// The flag of the tile-map area's note (U+1F6A9) is in no Latin or CJK face: Symbola draws it.
// Without that file the text still draws, the flag as the missing-glyph box.
TEST_F(StbText, SymbolsComeFromTheSymbolFaceAndGoMissingWithoutIt) {
  const std::vector<std::string> flag{"\xF0\x9F\x9A\xA9"};
  SystemFontFiles without_symbols;
  without_symbols.symbols = "/nonexistent/symbols.ttf";
  StbTextRasterizer boxes(without_symbols);
  auto drawn = text.rasterize(flag, style(40, 40));
  auto boxed = boxes.rasterize(flag, style(40, 40));
  auto box = text.rasterize(std::vector<std::string>{"\xEE\x80\x80"}, style(40, 40));  // U+E000, in no face
  ASSERT_TRUE(drawn.ok() && boxed.ok() && box.ok());
  EXPECT_NE(drawn->rgba, boxed->rgba);
  EXPECT_EQ(boxed->rgba, box->rgba);
  EXPECT_GT(ink(*drawn).pixels, 200);
}

TEST_F(StbText, MalformedUtf8DrawsTheReplacementCharacter) {
  auto bad = text.measure(std::vector<std::string>{"a\xFFz"}, style(40, 40));
  auto replaced = text.measure(std::vector<std::string>{"a\xEF\xBF\xBDz"}, style(40, 40));
  ASSERT_TRUE(bad.ok() && replaced.ok());
  EXPECT_EQ(bad->width, replaced->width);
}

TEST_F(StbText, LoadedFontsAreFoundByFamily) {
  TextStyle s = style(90, 100);
  s.font = {"smilesans_mini", false};
  auto before = text.measure(std::vector<std::string>{"Orvanta"}, s);
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.message(), "font family 'smilesans_mini' is not loaded");

  ASSERT_TRUE(text.add_font("smilesans_mini", smilesans()).ok());
  auto own = text.measure(std::vector<std::string>{"Orvanta"}, s);
  auto system = text.measure(std::vector<std::string>{"Orvanta"}, style(90, 100));
  ASSERT_TRUE(own.ok() && system.ok()) << own.message();
  EXPECT_GT(std::abs(own->width - system->width), 2.0f);  // another face, other advances

  const Status again = text.add_font("smilesans_mini", smilesans());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.message(), "font family 'smilesans_mini' is loaded already");
}

TEST_F(StbText, ErrorsNameWhatFailed) {
  StbTextRasterizer missing_file(SystemFontFiles{"/nonexistent/sans.ttf", "", "", "", ""});
  auto m = missing_file.measure(std::vector<std::string>{"x"}, style(20, 20));
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.message(), "cannot read font file '/nonexistent/sans.ttf'");

  const Status not_a_font = text.add_font("junk", std::vector<std::uint8_t>(64, 7));
  ASSERT_FALSE(not_a_font.ok());
  EXPECT_EQ(not_a_font.message(), "font 'junk' is not a TrueType font");
  // Cut short, its table directory points past the end, where stb_truetype would read.
  for (const std::size_t keep : {std::size_t{14}, std::size_t{200}, smilesans().size() / 2}) {
    std::vector<std::uint8_t> cut = smilesans();
    cut.resize(keep);
    const Status truncated = text.add_font("cut" + std::to_string(keep), std::move(cut));
    EXPECT_EQ(truncated.message(), "font 'cut" + std::to_string(keep) + "' is not a TrueType font");
  }

  auto zero = text.measure(std::vector<std::string>{"x"}, style(0, 20));
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.message(), "font size must be a positive number");

  auto huge = text.rasterize(std::vector<std::string>{"Orvanta Orvanta Orvanta"}, style(400, 400));
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.message().rfind("text image ", 0), 0u) << huge.message();
}

}  // namespace
}  // namespace orvanta::engine
