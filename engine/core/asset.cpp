/*
 * Turns stored reference text into an unresolved AssetRef; without an "@", substr(0, npos) takes
 * the whole text as uuid.
 */
#include "engine/core/asset.h"

namespace orvanta::engine {

Asset::~Asset() = default;
AssetResolver::~AssetResolver() = default;

AssetRef parse_asset_ref(std::string_view text) {
  AssetRef ref;
  const std::size_t at = text.find('@');
  ref.uuid = std::string(text.substr(0, at));
  if (at != std::string_view::npos) ref.sub_asset = std::string(text.substr(at + 1));
  return ref;
}

}  // namespace orvanta::engine
