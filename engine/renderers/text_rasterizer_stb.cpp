/*
 * Lays UTF-8 lines out with stb_truetype and composites them into a straight-alpha RGBA8 image.
 * Both measure() and rasterize() start from Impl::layout(), which picks a face per character and
 * gives each glyph a pen position, so the size reported and the size drawn agree. rasterize() then
 * works in passes: glyph boxes fix the image bounds, glyph bitmaps merge into one coverage map, an
 * optional band grows from that map, and the two are blended into pixels. Impl owns the parsed
 * faces; layouts hold plain pointers to them.
 */
#include "engine/renderers/text_rasterizer_stb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// The one definition of stb_truetype in the program. libstb also exports these functions;
// STBTT_STATIC keeps ours private to this file, so the two never meet at link time.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace orvanta::engine {
namespace {


// UTF-8 to code points; a malformed sequence gives U+FFFD and resumes at the next byte.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE5 >> 4 is 0xE, so three bytes. A stray continuation byte
    // or one from 0xF8 up matches no pattern and gives 0, which fails the check below.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((b >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point each length may carry, indexed by len. It refuses overlong forms: C0
    // 80 decodes to 0, below 0x80, and is malformed.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a sequence cut short gives one U+FFFD per byte: E5 85 at the
      // end of the text gives two.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

// A parsed font together with its bytes. info points into file's buffer, so the bytes must stay
// put and unchanged while the face is in use.
struct Face {
  std::vector<std::uint8_t> file;  // the bytes of a font read from disk (empty for an asset)
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;  // font units; descent negative

  // Pixels per font unit. With 2048 units to the em, 40 px gives 40 / 2048, about 0.0195; being
  // linear in em, it makes widths scale with the size.
  float scale(float em) const { return stbtt_ScaleForMappingEmToPixels(&info, em); }
};

// Reads up to four bytes, most significant first. There is no bounds check here: the caller must
// have made sure that at + bytes lies within b.
std::uint32_t big_endian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// The offset of the first face when its table directory and every table it lists lie inside the
// file, else -1. stb_truetype reads wherever the directory points without checking the length, so
// a truncated font must be refused before it does.
int checked_font_offset(const std::vector<std::uint8_t>& file) {
  const std::size_t size = file.size();
  if (size < 12) return -1;
  const bool collection = big_endian(file, 0, 4) == 0x74746366;  // 'ttcf'
  // A collection's first face offset sits in bytes 12 to 15, so the header must reach that far
  // before stb reads it.
  if (collection && size < 16) return -1;
  const int offset = stbtt_GetFontOffsetForIndex(file.data(), 0);
  if (offset < 0 || static_cast<std::size_t>(offset) + 12 > size) return -1;
  const std::size_t tables = big_endian(file, static_cast<std::size_t>(offset) + 4, 2);
  const std::size_t directory = static_cast<std::size_t>(offset) + 12;
  if (directory + 16 * tables > size) return -1;
  for (std::size_t t = 0; t < tables; ++t) {
    // A table record is 16 bytes, with the offset at 8 and the length at 12. The sum is taken in
    // 64 bits because two 32-bit values could wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10 and
    // pass.
    const std::uint64_t at = big_endian(file, directory + 16 * t + 8, 4);
    const std::uint64_t length = big_endian(file, directory + 16 * t + 12, 4);
    if (at + length > size) return -1;
  }
  return offset;
}

// The bytes move into the heap-allocated Face before their address is taken, since stb keeps that
// pointer. The offset check comes first in the condition, so stbtt_InitFont never runs on a
// refused file. `what` names the font in the error.
Result<std::unique_ptr<Face>> open_face(std::vector<std::uint8_t> file, const std::string& what) {
  auto face = std::make_unique<Face>();
  face->file = std::move(file);
  const unsigned char* data = face->file.data();
  const int offset = checked_font_offset(face->file);
  if (offset < 0 || !stbtt_InitFont(&face->info, data, offset)) {
    return Error{ErrorCode::ParseError, "font " + what + " is not a TrueType font"};
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->line_gap);
  return face;
}

Result<std::unique_ptr<Face>> load_face_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{ErrorCode::IoError, "cannot read font file '" + path + "'"};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that opens but holds nothing is reported as unreadable, not as a bad font.
  if (bytes.empty()) return Error{ErrorCode::IoError, "cannot read font file '" + path + "'"};
  return open_face(std::move(bytes), "file '" + path + "'");
}

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Cjk and Symbols are reached only as fallbacks; face_for_family never returns them.
enum class SystemFace { Sans, Serif, Mono, Cjk, Symbols };

SystemFace face_for_family(std::string_view family) {
  const std::string f = lower(family);
  if (f == "times new roman" || f == "times" || f == "serif") return SystemFace::Serif;
  if (f == "courier new" || f == "courier" || f == "monospace") return SystemFace::Mono;
  return SystemFace::Sans;
}

// A glyph index means something only in its own face, so the two travel together. The face belongs
// to Impl.
struct PlacedGlyph {
  const Face* face;
  int glyph;
  float x;  // pen position from the line's start, pixels
};

// lines and metrics.line_widths run in parallel, one entry per input line, empty lines included.
struct Layout {
  std::vector<std::vector<PlacedGlyph>> lines;
  TextMetrics metrics;
  float ascent = 0, descent = 0;  // pixels, descent positive
};

}  // namespace

struct StbTextRasterizer::Impl {
  SystemFontFiles files;
  // Failed loads are kept too, so a missing file is tried once and then gives the same error. The
  // unique_ptr keeps each Face at a fixed address as the map grows.
  std::map<SystemFace, Result<std::unique_ptr<Face>>> system;
  std::map<std::string, std::unique_ptr<Face>, std::less<>> loaded;

  const std::string& path_of(SystemFace f) const {
    switch (f) {
      case SystemFace::Serif: return files.serif;
      case SystemFace::Mono: return files.mono;
      case SystemFace::Cjk: return files.cjk;
      case SystemFace::Symbols: return files.symbols;
      case SystemFace::Sans: break;
    }
    return files.sans;
  }

  // Loads the face on first request and answers from the cache after that.
  Result<const Face*> system_face(SystemFace f) {
    auto it = system.find(f);
    if (it == system.end()) it = system.emplace(f, load_face_file(path_of(f))).first;
    if (!it->second) return it->second.error();
    return it->second->get();
  }


  // The faces to look characters up in, the style's own first.
  Result<std::vector<const Face*>> faces_for(const TextFont& font) {
    std::vector<const Face*> faces;
    std::optional<SystemFace> own;
    if (!font.system) {
      // Loaded families match exactly, case included, unlike system names.
      auto it = loaded.find(font.family);
      if (it == loaded.end()) {
        return Error{ErrorCode::UnknownName, "font family '" + font.family + "' is not loaded"};
      }
      faces.push_back(it->second.get());
    } else {
      own = face_for_family(font.family);
      auto f = system_face(*own);
      if (!f) return f.error();
      faces.push_back(*f);
    }
    // For a serif style the list becomes Serif, Sans, Cjk, Symbols; for a sans one, Sans is not
    // added twice. With a loaded font `own` is empty and equals none of them, so all three are
    // tried. A fallback that fails is dropped, whereas failure of the style's own face is an
    // error.
    for (SystemFace fallback : {SystemFace::Sans, SystemFace::Cjk, SystemFace::Symbols}) {
      if (own == fallback) continue;
      if (auto f = system_face(fallback)) faces.push_back(*f);
    }
    return faces;
  }

  Result<Layout> layout(std::span<const std::string> lines, const TextStyle& style) {
    // Written as !(size > 0) so that NaN is refused too; isfinite catches infinity.
    if (!(style.size > 0) || !std::isfinite(style.size)) {
      return Error{ErrorCode::InvalidArgument, "font size must be a positive number"};
    }
    auto faces = faces_for(style.font);
    if (!faces) return faces.error();
    Layout out;
    // Ascent and descent come from the first face alone, so a fallback glyph in a line does not
    // move the baseline.
    const Face& primary = *faces->front();
    const float primary_scale = primary.scale(style.size);
    out.ascent = static_cast<float>(primary.ascent) * primary_scale;
    out.descent = -static_cast<float>(primary.descent) * primary_scale;
    for (const std::string& text : lines) {
      std::vector<PlacedGlyph> placed;
      float pen = 0;
      const Face* prev_face = nullptr;
      int prev_glyph = 0;
      for (char32_t cp : decode_utf8(text)) {
        const Face* face = faces->front();
        // Glyph 0 of the first face, its missing-glyph box, stands unless a face in the list has
        // the character.
        int glyph = 0;
        for (const Face* f : *faces) {
          if (const int g = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp)); g != 0) {
            face = f;
            glyph = g;
            break;
          }
        }
        const float scale = face->scale(style.size);
        // Kerning pairs hold glyph indices of one face, so a change of face gets none. At the
        // start of a line prev_face is null and never matches. The pen moves before the glyph is
        // placed, so the kern shifts this glyph and all after it.
        if (prev_face == face) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&face->info, prev_glyph, glyph)) * scale;
        placed.push_back({face, glyph, pen});
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
        pen += static_cast<float>(advance) * scale;
        prev_face = face;
        prev_glyph = glyph;
      }
      // The width is the pen's total advance, not the extent of ink: trailing spaces count, and an
      // empty line gives 0.
      out.metrics.line_widths.push_back(pen);
      out.metrics.width = std::max(out.metrics.width, pen);
      out.lines.push_back(std::move(placed));
    }
    out.metrics.height = static_cast<float>(lines.size()) * style.line_height;
    return out;
  }
};

StbTextRasterizer::StbTextRasterizer(SystemFontFiles files) : impl_(std::make_unique<Impl>()) {
  impl_->files = std::move(files);
}

// Defined here because destroying the unique_ptr needs Impl to be a complete type.
StbTextRasterizer::~StbTextRasterizer() = default;

// The map changes only once the bytes have parsed, so a family whose font was refused can be added
// again. Loaded names are kept apart from system ones; TextFont::system decides which are
// searched.
Status StbTextRasterizer::add_font(const std::string& family, std::vector<std::uint8_t> bytes) {
  if (impl_->loaded.count(family)) return Error{ErrorCode::InvalidArgument, "font family '" + family + "' is loaded already"};
  auto face = open_face(std::move(bytes), "'" + family + "'");
  if (!face) return face.error();
  impl_->loaded.emplace(family, std::move(*face));
  return {};
}

Result<TextMetrics> StbTextRasterizer::measure(std::span<const std::string> lines, const TextStyle& style) {
  auto layout = impl_->layout(lines, style);
  if (!layout) return layout.error();
  return std::move(layout->metrics);
}

Result<TextRaster> StbTextRasterizer::rasterize(std::span<const std::string> lines, const TextStyle& style) {
  auto laid = impl_->layout(lines, style);
  if (!laid) return laid.error();
  const Layout& layout = *laid;

  // Where each glyph's bitmap goes, in pixels relative to the block's top-left corner.
  struct GlyphBox {
    const PlacedGlyph* glyph;
    float scale;
    float shift_x, shift_y;  // sub-pixel position of the origin
    int x0, y0, x1, y1;      // bitmap box
  };
  std::vector<GlyphBox> boxes;
  // The bounds start as the block itself and only grow, so the image covers the whole block even
  // where no glyph has ink.
  int min_x = 0, min_y = 0;
  int max_x = static_cast<int>(std::ceil(layout.metrics.width));
  int max_y = static_cast<int>(std::ceil(layout.metrics.height));
  const float block_width = layout.metrics.width;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const float line_width = layout.metrics.line_widths[i];
    const float offset = style.align == TextAlign::Left     ? 0.0f
                         : style.align == TextAlign::Center ? (block_width - line_width) * 0.5f
                                                            : block_width - line_width;
    // At size 40 with line height 100, ascent 36.2 and descent 8.48, the first baseline lies at
    // (100 + 36.2 − 8.48) / 2 = 63.86.
    const float baseline = static_cast<float>(i) * style.line_height +
                           (style.line_height + layout.ascent - layout.descent) * 0.5f;
    for (const PlacedGlyph& g : layout.lines[i]) {
      const float ox = offset + g.x;
      // floor, not truncation, keeps the shift within [0, 1) left of the block as well: 12.75
      // splits into 12 and 0.75, −0.25 into −1 and 0.75.
      const float fx = std::floor(ox), fy = std::floor(baseline);
      GlyphBox box{&g, g.face->scale(style.size), ox - fx, baseline - fy, 0, 0, 0, 0};
      stbtt_GetGlyphBitmapBoxSubpixel(&g.face->info, g.glyph, box.scale, box.scale, box.shift_x, box.shift_y, &box.x0,
                                      &box.y0, &box.x1, &box.y1);
      if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;  // a space
      box.x0 += static_cast<int>(fx);
      box.x1 += static_cast<int>(fx);
      box.y0 += static_cast<int>(fy);
      box.y1 += static_cast<int>(fy);
      min_x = std::min(min_x, box.x0);
      min_y = std::min(min_y, box.y0);
      max_x = std::max(max_x, box.x1);
      max_y = std::max(max_y, box.y1);
      // The box points into layout.lines, which must stay unchanged until the bitmaps are drawn.
      boxes.push_back(box);
    }
  }

  const bool outline = style.outline.enabled && style.outline.width > 0;
  const float outline_width = outline ? style.outline.width : 0.0f;
  // One clear pixel beyond the outline band keeps filtering at the quad's edge transparent.
  const int pad = static_cast<int>(std::ceil(outline_width)) + 1;
  // Padding goes on both sides. Text without ink, advance or height still gives a 2 × 2 image when
  // there is no outline.
  const int width = max_x - min_x + 2 * pad;
  const int height = max_y - min_y + 2 * pad;
  // Checked before the pixel buffers are allocated, as their size follows from these sides.
  if (width > kMaxRasterSide || height > kMaxRasterSide) {
    return Error{ErrorCode::InvalidArgument, "text image " + std::to_string(width) + "x" + std::to_string(height) +
                                                 " is larger than " + std::to_string(kMaxRasterSide) + " pixels"};
  }
  // Adding the origin turns block coordinates into image ones. With min_x = −2 and pad = 5 it is
  // 7, so the leftmost glyph column lands at 5, just inside the padding.
  const int origin_x = pad - min_x;  // the block's corner in the image
  const int origin_y = pad - min_y;

  std::vector<std::uint8_t> coverage(static_cast<size_t>(width) * height, 0);
  std::vector<std::uint8_t> glyph_pixels;
  for (const GlyphBox& b : boxes) {
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    glyph_pixels.assign(static_cast<size_t>(w) * h, 0);
    // Scale and shifts must be those that gave the box, or the bitmap would not fit its w × h.
    stbtt_MakeGlyphBitmapSubpixel(&b.glyph->face->info, glyph_pixels.data(), w, h, w, b.scale, b.scale, b.shift_x,
                                  b.shift_y, b.glyph->glyph);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = coverage.data() + static_cast<size_t>(origin_y + b.y0 + y) * width + (origin_x + b.x0);
      const std::uint8_t* src = glyph_pixels.data() + static_cast<size_t>(y) * w;
      // Boxes of neighbouring glyphs can overlap. Taking the maximum keeps the empty corner of one
      // from erasing the other, and cannot exceed 255 as a sum could.
      for (int x = 0; x < w; ++x) row[x] = std::max(row[x], src[x]);
    }
  }

  // The outline band: every pixel takes the strongest coverage within the outline width, fading
  // over the last pixel so that the band's edge is smooth.
  std::vector<float> band;
  if (outline) {
    struct Offset {
      int dx, dy;
      float weight;
    };
    std::vector<Offset> offsets;
    for (int dy = -pad; dy <= pad; ++dy) {
      for (int dx = -pad; dx <= pad; ++dx) {
        // With width 4, an offset at distance 3 has weight 1, one at distance 4 has 0.5, and one
        // at distance 5 has 0 and is left out.
        const float weight = std::clamp(outline_width + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)),
                                        0.0f, 1.0f);
        if (weight > 0) offsets.push_back({dx, dy, weight});
      }
    }
    band.assign(coverage.size(), 0.0f);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float best = 0;
        for (const Offset& o : offsets) {
          const int sx = x + o.dx, sy = y + o.dy;
          // Neighbours beyond the image count as uncovered.
          if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
          best = std::max(best, static_cast<float>(coverage[static_cast<size_t>(sy) * width + sx]) * o.weight);
        }
        band[static_cast<size_t>(y) * width + x] = best / 255.0f;
      }
    }
  }

  TextRaster raster;
  raster.width = width;
  raster.height = height;
  raster.block_x = static_cast<float>(origin_x);
  raster.block_y = static_cast<float>(origin_y);
  raster.metrics = layout.metrics;
  raster.rgba.resize(static_cast<size_t>(width) * height * 4);
  const render::Rgba8 fill = style.color;
  const render::Rgba8 line = style.outline.color;
  const render::Rgba8 empty = outline ? line : fill;
  for (size_t i = 0; i < coverage.size(); ++i) {
    std::uint8_t* px = raster.rgba.data() + i * 4;
    // Half coverage with an opaque fill over a full opaque band gives af = 0.5, ao = 1 and a = 1,
    // so the pixel is solid and its colour half of each.
    const float af = static_cast<float>(coverage[i]) / 255.0f * (static_cast<float>(fill.a) / 255.0f);
    const float ao = outline ? band[i] * (static_cast<float>(line.a) / 255.0f) : 0.0f;
    // Glyphs over the band, both straight alpha ("source over").
    const float a = af + ao * (1.0f - af);
    // Leaves early because channel() divides by a.
    if (a <= 0) {
      px[0] = empty.r, px[1] = empty.g, px[2] = empty.b, px[3] = 0;
      continue;
    }
    const auto channel = [&](std::uint8_t f, std::uint8_t o) {
      // The division by a turns the weighted sum back into straight colour. Without a band ao is 0
      // and the fill colour comes out unchanged at any coverage, so only alpha fades at a glyph's
      // edge.
      const float v = (static_cast<float>(f) * af + static_cast<float>(o) * ao * (1.0f - af)) / a;
      return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    px[0] = channel(fill.r, line.r);
    px[1] = channel(fill.g, line.g);
    px[2] = channel(fill.b, line.b);
    px[3] = static_cast<std::uint8_t>(std::clamp(std::lround(a * 255.0f), 0L, 255L));
  }
  return raster;
}

}  // namespace orvanta::engine
