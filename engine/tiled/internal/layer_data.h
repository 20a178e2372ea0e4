// A tile layer's <data> element to its width × height raw cell values, in every encoding a
// fixed-size map uses: <tile gid> elements, csv, and base64 — plain, zlib or gzip (zstd is
// refused as not supported). Nothing is allocated for the cells before the input is known to
// hold exactly that many. Internal to the TMX reader; the cells' gids are checked by the caller.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "common/result.h"
#include "engine/tiled/internal/xml_file.h"

namespace orvanta::tiled::internal {

// The most cells one layer may have: their bytes must stay countable in an int.
inline constexpr std::uint64_t kMaxLayerCells = 0x1FFFFFFFu;

// `place` names the layer in messages ("layer 'floor'").
Result<std::vector<std::uint32_t>> read_layer_cells(const XmlFile& file, pugi::xml_node data, std::string_view place,
                                                    int width, int height);

}  // namespace orvanta::tiled::internal
