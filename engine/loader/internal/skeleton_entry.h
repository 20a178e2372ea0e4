// Internal: the pack entry of an sp.SkeletonData (skeleton_data_asset.h gives its layout), read
// for the asset library's finish_bundle. Errors name the entry's place in the pack.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/result.h"
#include "engine/loader/internal/json_read.h"
#include "engine/loader/skeleton_data_asset.h"

namespace orvanta::loader::detail {

// The texture an asset id names, or null when it is not a loaded cc.Texture2D.
using TextureLookup = std::function<std::shared_ptr<const TextureAsset>(const std::string& id)>;

Result<std::shared_ptr<SkeletonDataAsset>> read_skeleton_entry(std::string name, const ObjectReader& data,
                                                               const TextureLookup& texture);

}  // namespace orvanta::loader::detail
