// A tile layer as a receiver: what its one normal map means when the layer draws from several
// tilesets, and the material that the layer's other tilesets then draw with.
//
// A receiver has one normal map, sampled at the texture coordinates of what its renderer draws,
// so a normal map has the layout of one texture. A tile layer draws each tileset it uses with its
// own texture (engine/renderers/tiled_layer.h), so the normal map belongs to one of them:
//   - the first of the layer's tilesets, in the map's order, whose texture has the normal map's
//     pixel size (a normal map is made in its colour image's layout, size included);
//   - when none has, the first of the layer's tilesets in the map's order.
// The tiles of the layer's other tilesets are shaded with the flat normal (0, 0, 1), as a receiver
// without a normal map is: sampling one image's relief at another image's coordinates would give
// them a relief that is not theirs. They draw with a second instance of the receiver effect that
// holds the same lights and switches with useNormalMap 0; a layer of one tileset, or one whose
// normal map is not in use, needs none.
// Needs the tiled layer and the loader's map asset; the lighting system calls it every frame.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "common/result.h"
#include "engine/render/effect.h"
#include "engine/render/material.h"

namespace orvanta::engine {
class TiledLayer;
}

namespace orvanta::lighting {

class LightReceiver;

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The tileset (an index into the map's tilesets) that a normal map of `normal_map` pixels belongs
// to on this layer; none when the layer draws from no tileset.
std::optional<std::size_t> normal_map_tileset(const engine::TiledLayer& layer, PixelSize normal_map);

// Writes a receiver's blocks into `material` with useNormalMap 0 and no normal map.
using FlatWriter = std::function<Status(render::MaterialInstance& material)>;

// Gives the layer's tilesets other than the normal map's an instance of `effect` written by
// `write_flat`, to draw with while the layer draws with the receiver's instance; with
// `normal_map_used` false, or one tileset, the layer draws everything with the receiver's.
Status shade_other_tilesets_flat(engine::TiledLayer& layer, const LightReceiver& receiver, bool normal_map_used,
                                 const std::shared_ptr<const render::Effect>& effect, const FlatWriter& write_flat);

}  // namespace orvanta::lighting
