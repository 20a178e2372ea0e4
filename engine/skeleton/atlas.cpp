/*
 * Parses the text form of a texture atlas into pages and regions, and points a skeleton's
 * attachments at those regions. The reader goes line by line: the first line of a block names a
 * page, lines with a colon set properties of the page or of the open region, and other lines open
 * a region. A region's properties may come in any order, so its checks and texture coordinates
 * wait until it is closed. Binding then looks each drawable attachment up by its path and copies
 * the finished mapping, so it needs an atlas that has been read to the end.
 */
#include "engine/skeleton/atlas.h"

#include <charconv>
#include <optional>

#include "engine/skeleton/internal/region_geometry.h"
#include "engine/skeleton/internal/try.h"

namespace orvanta::skeleton {
namespace {

// No page is wider or taller than this; it also keeps every sum of two values in an int.
constexpr int kMaxPixels = 1 << 16;

// A region property of whole numbers, each within [min, max], and the fields they fill in order.
struct RegionNumbers {
  // The count must match the number of pointers listed in fields and stay within 4, the size of
  // the buffer that region_property() parses into. Pointers past the count are not used.
  std::string_view key;
  int count, min, max;
  std::array<int AtlasRegion::*, 4> fields;
  bool gives_original = false;  // a region given none keeps its packed size as its original
};

constexpr RegionNumbers kRegionNumbers[] = {
    {"xy", 2, 0, kMaxPixels, {&AtlasRegion::x, &AtlasRegion::y}},
    {"size", 2, 0, kMaxPixels, {&AtlasRegion::width, &AtlasRegion::height}},
    {"bounds", 4, 0, kMaxPixels, {&AtlasRegion::x, &AtlasRegion::y, &AtlasRegion::width, &AtlasRegion::height}},
    {"orig", 2, 0, kMaxPixels, {&AtlasRegion::original_width, &AtlasRegion::original_height}, true},
    {"offset", 2, 0, kMaxPixels, {&AtlasRegion::offset_x, &AtlasRegion::offset_y}},
    {"offsets", 4, 0, kMaxPixels,
     {&AtlasRegion::offset_x, &AtlasRegion::offset_y, &AtlasRegion::original_width, &AtlasRegion::original_height}, true},
    {"index", 1, -1, 1 << 30, {&AtlasRegion::index}},
};

// A carriage return is dropped from the end only, which lets files with CRLF line ends read like
// those with plain newlines.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Holds the state of a single parse. The result is moved out at the end, so each text needs a
// reader of its own, as read_atlas() gives it.
class AtlasReader {
 public:
  Result<Atlas> read(std::string_view text);

 private:
  Error fail(std::string_view what) const {
    return Error{ErrorCode::ParseError, "atlas line " + std::to_string(line_) + ": " + std::string(what)};
  }
  Error fail(std::string_view key, std::string_view what) const {
    return fail(std::string(key) + ": " + std::string(what));
  }
  // `count` integers separated by commas, each within [min, max].
  Status integers(std::string_view key, std::string_view value, int count, int min, int max, int* out) const;
  Status page_property(std::string_view key, std::string_view value);
  Status region_property(std::string_view key, std::string_view value);
  Status finish_region();

  Atlas atlas_;
  // Raised before a line is looked at, so messages count lines from 1.
  std::size_t line_ = 0;
  std::size_t region_line_ = 0;
  bool region_open_ = false;
  // Set when the open region states its original size; finish_region() otherwise copies the packed
  // size.
  bool has_orig_ = false;
};

Status AtlasReader::integers(std::string_view key, std::string_view value, int count, int min, int max, int* out) const {
  const std::string what = count == 1 ? "a whole number" : std::to_string(count) + " whole numbers";
  // Built up front because both checks in the loop return the same message, which quotes the whole
  // value and not just the item that failed.
  const Error bad = fail(key, "expected " + what + " from " + std::to_string(min) + " to " + std::to_string(max) +
                                  ", got '" + std::string(value) + "'");
  std::string_view rest = value;
  for (int i = 0; i < count; ++i) {
    const std::size_t comma = rest.find(',');
    // A comma must follow every item except the last. For two numbers, "5" fails at the first item
    // for want of a comma, and "1,2,3" fails at the second for having one.
    if ((comma == std::string_view::npos) != (i == count - 1)) return bad;
    const std::string_view item = trim(rest.substr(0, comma));
    int v = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // Parsing must use up the whole item, so "12px" is refused, and a number too large for an int
    // comes back as an error code. Items before a bad one are already written to out, which is why
    // callers pass a local buffer and copy it only on success.
    if (ec != std::errc{} || end != item.data() + item.size() || item.empty() || v < min || v > max) return bad;
    out[i] = v;
    if (comma != std::string_view::npos) rest = rest.substr(comma + 1);
  }
  return {};
}

bool one_of(std::string_view value, std::initializer_list<std::string_view> choices) {
  for (std::string_view c : choices) {
    if (value == c) return true;
  }
  return false;
}

Status AtlasReader::page_property(std::string_view key, std::string_view value) {
  AtlasPage& page = atlas_.pages.back();
  if (key == "size") {
    int size[2];
    ORVANTA_SKELETON_TRY(integers(key, value, 2, 1, kMaxPixels, size));
    page.width = size[0];
    page.height = size[1];
  } else if (key == "format") {
    if (!one_of(value, {"Alpha", "Intensity", "LuminanceAlpha", "RGB565", "RGBA4444", "RGB888", "RGBA8888"}))
      return fail(key, "expected Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888 or RGBA8888, got '" +
                           std::string(value) + "'");
    page.format = value;
  } else if (key == "filter") {
    const std::size_t comma = value.find(',');
    const std::string_view min = trim(value.substr(0, comma));
    // A value without a comma leaves the second filter empty, which matches no choice, so a lone
    // "Linear" is refused.
    const std::string_view mag = comma == std::string_view::npos ? std::string_view{} : trim(value.substr(comma + 1));
    auto filter = [](std::string_view f) {
      return one_of(f, {"Nearest", "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest",
                        "MipMapNearestLinear", "MipMapLinearLinear"});
    };
    if (!filter(min) || !filter(mag))
      return fail(key, "expected two of Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest, "
                       "MipMapNearestLinear, MipMapLinearLinear, got '" + std::string(value) + "'");
    page.min_filter = min;
    page.mag_filter = mag;
  } else if (key == "repeat") {
    if (!one_of(value, {"x", "y", "xy", "none"})) return fail(key, "expected x, y, xy or none, got '" + std::string(value) + "'");
    page.repeat = value;
  } else if (key == "pma") {
    if (!one_of(value, {"true", "false"})) return fail(key, "expected true or false, got '" + std::string(value) + "'");
    page.premultiplied_alpha = value == "true";
  }
  // Other keys (scale and whatever later writers add) do not change where regions lie.
  return {};
}

Status AtlasReader::region_property(std::string_view key, std::string_view value) {
  AtlasRegion& r = atlas_.regions.back();
  int v[4];
  for (const RegionNumbers& numbers : kRegionNumbers) {
    if (key != numbers.key) continue;
    // The numbers go through the local buffer first, so a malformed line leaves the region's
    // fields as they were.
    ORVANTA_SKELETON_TRY(integers(key, value, numbers.count, numbers.min, numbers.max, v));
    for (int i = 0; i < numbers.count; ++i) r.*numbers.fields[i] = v[i];
    if (numbers.gives_original) has_orig_ = true;
    return {};
  }
  if (key == "rotate") {
    if (value == "true" || value == "90") r.rotated = true;
    else if (value == "false" || value == "0") r.rotated = false;
    else return fail(key, "expected true, false, 0 or 90, got '" + std::string(value) + "'");
  } else if (key == "split" || key == "pad") {
    ORVANTA_SKELETON_TRY(integers(key, value, 4, 0, kMaxPixels, v));
    std::array<int, 4>& out = key == "split" ? r.split : r.pad;
    for (int i = 0; i < 4; ++i) out[i] = v[i];
    (key == "split" ? r.has_split : r.has_pad) = true;
  }
  // Unknown region keys end up here and are accepted without effect.
  return {};
}

Status AtlasReader::finish_region() {
  // Called at every blank line, at each new region and at the end of the text, so it must do
  // nothing when no region is open.
  if (!region_open_) return {};
  region_open_ = false;
  AtlasRegion& r = atlas_.regions.back();
  const AtlasPage& page = atlas_.pages[r.page];
  // Messages name the region's own line.
  const std::size_t here = line_;
  // The error helpers print line_, which by now has moved past the region. It is put back only on
  // success, since a failure ends the parse.
  line_ = region_line_;
  if (!has_orig_) {
    r.original_width = r.width;
    r.original_height = r.height;
  }
  // Without a stated original size the packed size stands in for it, so any offset above 0 fails
  // here: offset 2 with width 10 gives 12 > 10.
  if (r.offset_x + r.width > r.original_width || r.offset_y + r.height > r.original_height)
    return fail("region '" + r.name + "': its offset and size pass its original size");
  // A size line accepts values from 1 up, so a zero width means the page gave none. This check
  // also keeps the divisions below from dividing by zero.
  if (page.width == 0) return fail("region '" + r.name + "': page '" + page.name + "' has no size");
  // Width and height describe the upright image; a rotated one takes up the swapped extent on the
  // page. A rotated 20 x 10 region at (0, 0) on a 64 x 32 page covers 10 x 20 pixels, giving u2 =
  // 10/64 and v2 = 20/32.
  const int footprint_w = r.rotated ? r.height : r.width;
  const int footprint_h = r.rotated ? r.width : r.height;
  if (r.x + footprint_w > page.width || r.y + footprint_h > page.height)
    return fail("region '" + r.name + "' passes the edge of page '" + page.name + "' (" + std::to_string(page.width) +
                " x " + std::to_string(page.height) + ")");
  r.mapping.page = r.page;
  r.mapping.rotated = r.rotated;
  r.mapping.u = static_cast<float>(r.x) / static_cast<float>(page.width);
  r.mapping.v = static_cast<float>(r.y) / static_cast<float>(page.height);
  r.mapping.u2 = static_cast<float>(r.x + footprint_w) / static_cast<float>(page.width);
  r.mapping.v2 = static_cast<float>(r.y + footprint_h) / static_cast<float>(page.height);
  line_ = here;
  return {};
}

Result<Atlas> AtlasReader::read(std::string_view text) {
  bool expect_page = true;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    ++line_;
    start = end + 1;
    if (line.empty()) {
      // A blank line closes the region and makes the next non-blank line a page name, so regions
      // of one page cannot have blank lines between them. Several blank lines in a row act as one.
      ORVANTA_SKELETON_TRY(finish_region());
      expect_page = true;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (expect_page) {
      // Refusing a property here means that a page exists before page_property() or a region needs
      // one.
      if (colon != std::string_view::npos) return fail("expected a page's image name, got '" + std::string(line) + "'");
      atlas_.pages.push_back(AtlasPage{std::string(line)});
      expect_page = false;
      continue;
    }
    if (colon == std::string_view::npos) {
      ORVANTA_SKELETON_TRY(finish_region());
      AtlasRegion region;
      region.name = line;
      // An index stays valid while the page list grows, where a pointer could be left dangling.
      region.page = static_cast<int>(atlas_.pages.size()) - 1;
      atlas_.regions.push_back(std::move(region));
      region_open_ = true;
      region_line_ = line_;
      has_orig_ = false;
      continue;
    }
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    // Once a region is open, properties belong to it until a blank line, so a page's own must come
    // before its first region. This matters for "size", which both kinds have.
    if (region_open_) ORVANTA_SKELETON_TRY(region_property(key, value));
    else ORVANTA_SKELETON_TRY(page_property(key, value));
  }
  // Closes the last region when the text ends without a blank line; otherwise nothing is open and
  // this does nothing.
  ORVANTA_SKELETON_TRY(finish_region());
  if (atlas_.pages.empty()) return fail("expected a page, found none");
  return std::move(atlas_);
}

}  // namespace

const AtlasRegion* Atlas::find(std::string_view name) const {
  // Of several regions with the same name, the first in file order wins; the index plays no part.
  for (const AtlasRegion& r : regions) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

Result<Atlas> read_atlas(std::string_view text) { return AtlasReader{}.read(text); }

Status bind_atlas(SkeletonData& data, const Atlas& atlas) {
  for (Attachment& a : data.attachments) {
    if (!a.drawable()) continue;
    const AtlasRegion* region = atlas.find(a.path);
    // The first missing region stops the binding. Attachments before it have their new mapping by
    // then, while the page list is still the old one.
    if (region == nullptr)
      return Error{ErrorCode::UnknownName, "skin '" + data.skins[a.skin].name + "', slot '" + data.slots[a.slot].name +
                                               "', attachment '" + data.attachment_names[a.key] + "': no atlas region '" +
                                               a.path + "'"};
    a.mapping = region->mapping;
    // Other drawable types take just the mapping; the corner coordinates and offsets below are for
    // region attachments.
    if (a.type != AttachmentType::Region) continue;
    const AtlasMapping& m = a.mapping;
    // Corners bottom-left, top-left, top-right, bottom-right; a rotated image's top-left lies at
    // the bottom-left of its place on the page.
    a.region_uvs = m.rotated ? std::array<float, 8>{m.u2, m.v2, m.u, m.v2, m.u, m.v, m.u2, m.v}
                             : std::array<float, 8>{m.u, m.v2, m.u, m.v, m.u2, m.v, m.u2, m.v2};
    // These are the upright sizes, not the swapped footprint: rotation is already dealt with in
    // the corner coordinates.
    detail::set_region_offsets(
        a, {static_cast<float>(region->width), static_cast<float>(region->height),
            static_cast<float>(region->original_width), static_cast<float>(region->original_height),
            static_cast<float>(region->offset_x), static_cast<float>(region->offset_y)});
  }
  // The names keep the atlas's page order, because mapping.page is an index into that order.
  data.atlas_pages.clear();
  for (const AtlasPage& page : atlas.pages) data.atlas_pages.push_back(page.name);
  return {};
}

}  // namespace orvanta::skeleton
