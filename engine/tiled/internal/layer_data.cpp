/*
 * Turns a layer's data element into one 32-bit value per cell, whichever of three forms it is
 * written in: tile elements, comma-separated text or base64 bytes. read_layer_cells refuses
 * oversized and chunked layers first, then picks a reader by the encoding. Each reader insists on
 * exactly width times height cells, and every failure goes through the XmlFile so that it carries
 * its place.
 */
#include "engine/tiled/internal/layer_data.h"

#include <algorithm>
#include <string>

#include "engine/tiled/internal/layer_bytes.h"

namespace orvanta::tiled::internal {

namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The result is a view into the same characters, which read_csv_cells relies on to work out a
// value's offset.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string size_text(int width, int height) { return std::to_string(width) + " × " + std::to_string(height); }

// The product is taken in 64 bits, so the message shows the true count even where int would
// overflow.
std::string cell_count_mismatch(std::size_t found, int width, int height) {
  return "the data holds " + std::to_string(found) + " cells; the layer has " +
         std::to_string(static_cast<std::uint64_t>(width) * height) + " (" + size_text(width, height) + ")";
}

// `found` is text because an inflation that stops at its limit knows only "more than" a number,
// not the full size.
std::string byte_count_mismatch(std::string_view found, std::size_t needed, int width, int height) {
  return "the data decodes to " + std::string(found) + " bytes; the layer needs " + std::to_string(needed) + " (" +
         size_text(width, height) + " cells of 4 bytes)";
}

Result<std::vector<std::uint32_t>> read_xml_cells(const XmlFile& file, pugi::xml_node data, std::string_view place,
                                                  int width, int height) {
  const std::size_t cells = static_cast<std::size_t>(width) * height;
  std::size_t found = 0;
  // Counting first means a mismatch is refused before memory is reserved for the claimed size.
  for (pugi::xml_node tile = data.child("tile"); tile; tile = tile.next_sibling("tile")) ++found;
  if (found != cells) return file.error(ErrorCode::ParseError, data, place, cell_count_mismatch(found, width, height));
  std::vector<std::uint32_t> out;
  out.reserve(cells);
  for (pugi::xml_node tile : data.children("tile")) {
    auto gid = file.uint_attr(tile, "gid", place, 0);
    if (!gid) return gid.error();
    out.push_back(*gid);
  }
  return out;
}

Result<std::vector<std::uint32_t>> read_csv_cells(const XmlFile& file, pugi::xml_node data, std::string_view place,
                                                  int width, int height) {
  const pugi::xml_node text_node = data.text().data();
  const std::string_view text = text_node.value();
  const std::size_t cells = static_cast<std::size_t>(width) * height;

  // Count first, allocate after: Tiled ends every row but the last with a comma, and a trailing
  // comma after the last value is taken as the end too.
  std::size_t found = 0;
  // Blank text must count as zero cells; commas plus one would make it one.
  if (!trim(text).empty()) {
    found = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    const std::size_t last_comma = text.rfind(',');
    // "1,2,\n3,4,\n" has 4 commas, so 5 is counted, and the blank after the last comma brings it
    // back to 4. An empty value in the middle is still counted and is refused below as not a tile
    // id.
    if (last_comma != std::string_view::npos && trim(text.substr(last_comma + 1)).empty()) --found;
  }
  if (found != cells) return file.error(ErrorCode::ParseError, data, place, cell_count_mismatch(found, width, height));

  std::vector<std::uint32_t> out;
  out.reserve(cells);
  std::size_t at = 0;
  while (out.size() < cells) {
    // The last value may have no comma after it; npos then becomes the end of the text.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view raw = text.substr(at, comma - at);
    const std::string_view value = trim(raw);
    const auto v = parse_int(value);
    // The sign test catches "-0", which passes the range check. It comes after !v, so front() is
    // read only from text that parsed.
    if (!v || *v < 0 || *v > 0xFFFFFFFFll || value.front() == '-') {
      // Offset of the trimmed value within the whole text: in "1, x" the second piece starts at 2
      // and x is found at 3. An empty value points to the start of its piece.
      const std::size_t value_at = at + static_cast<std::size_t>(value.empty() ? 0 : value.data() - raw.data());
      // Reported against the text node, not the data element, because value_at counts from the
      // start of that node's text.
      return file.error(ErrorCode::ParseError, text_node, place,
                        "csv value '" + std::string(value) + "' (cell " + std::to_string(out.size()) +
                            ") is not a tile id",
                        value_at);
    }
    out.push_back(static_cast<std::uint32_t>(*v));
    // After a final value without a comma this lies past the end of the text. The loop stops there
    // because the count check above guarantees exactly `cells` pieces; without it, substr would
    // throw.
    at = comma + 1;
  }
  return out;
}

Result<std::vector<std::uint32_t>> read_base64_cells(const XmlFile& file, pugi::xml_node data, std::string_view place,
                                                     int width, int height) {
  const std::string_view compression = data.attribute("compression").value();
  // Stays empty when there is no compression, and the decoded bytes are then used as they are.
  std::optional<Wrapper> wrapper;
  if (compression == "zlib") {
    wrapper = Wrapper::Zlib;
  } else if (compression == "gzip") {
    wrapper = Wrapper::Gzip;
  } else if (compression == "zstd") {
    return file.error(ErrorCode::Unsupported, data, place, "zstd compression is not supported");
  } else if (!compression.empty()) {
    return file.error(ErrorCode::ParseError, data, place, "unknown compression '" + std::string(compression) + "'");
  }

  auto bytes = decode_base64(data.text().get());
  if (!bytes) return file.error(ErrorCode::ParseError, data, place, bytes.message());
  const std::size_t needed = static_cast<std::size_t>(width) * height * 4;
  if (wrapper) {
    // The exact size needed is also the inflation limit, so a small stream that expands hugely is
    // stopped early.
    auto inflated = inflate(*wrapper, *bytes, needed);
    // Too much data is a fault in the map's contents here, so it becomes a ParseError that names
    // the layer's size.
    if (!inflated && inflated.code() == ErrorCode::OutOfRange) {
      return file.error(ErrorCode::ParseError, data, place, byte_count_mismatch("more than " + std::to_string(needed), needed, width, height));
    }
    if (!inflated) return file.error(ErrorCode::ParseError, data, place, inflated.message());
    bytes = std::move(inflated);
  }
  // Catches short data of either kind and overlong uncompressed data. A 2 by 3 layer needs exactly
  // 24 bytes.
  if (bytes->size() != needed) {
    return file.error(ErrorCode::ParseError, data, place, byte_count_mismatch(std::to_string(bytes->size()), needed, width, height));
  }
  std::vector<std::uint32_t> out(needed / 4);
  const std::uint8_t* p = bytes->data();
  for (std::uint32_t& cell : out) {
    // Cells are stored low byte first and are put together by shifts, so the host's byte order
    // doesn't matter: 05 00 00 80 gives 0x80000005. Widening before the shift keeps the top bit
    // out of a signed int.
    cell = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    p += 4;
  }
  return out;
}

}  // namespace

Result<std::vector<std::uint32_t>> read_layer_cells(const XmlFile& file, pugi::xml_node data, std::string_view place,
                                                    int width, int height) {
  // Must come before the readers, which compute sizes and reserve memory from width times height.
  // The 64-bit product keeps the comparison itself from wrapping.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxLayerCells) {
    return file.error(ErrorCode::Unsupported, data, place,
                      "a layer of " + size_text(width, height) + " cells is larger than the reader takes (" +
                          std::to_string(kMaxLayerCells) + " cells)");
  }
  if (data.child("chunk")) {
    return file.error(ErrorCode::Unsupported, data, place, "chunked layer data (infinite maps) is not supported");
  }
  const std::string_view encoding = data.attribute("encoding").value();
  const pugi::xml_attribute compression = data.attribute("compression");
  // The CSV and tile element readers never look at compression, so without this check it would be
  // silently ignored. An empty attribute counts as none.
  if (compression && encoding != "base64" && !std::string_view(compression.value()).empty()) {
    return file.error(ErrorCode::ParseError, data, place,
                      "compression '" + std::string(compression.value()) + "' needs base64 encoding");
  }
  if (encoding.empty()) return read_xml_cells(file, data, place, width, height);
  if (encoding == "csv") return read_csv_cells(file, data, place, width, height);
  if (encoding == "base64") return read_base64_cells(file, data, place, width, height);
  return file.error(ErrorCode::ParseError, data, place, "unknown encoding '" + std::string(encoding) + "'");
}

}  // namespace orvanta::tiled::internal
