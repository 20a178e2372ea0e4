// Asset identifiers: a uuid in its 8-4-4-4-12 form of lower-case hex digits
// ("27ca57f5-66b3-47c3-8f99-95ef1152f110"), optionally followed by "@" and a sub-asset name
// ("27ca57f5-...@f9941": the sprite frame of that image). Pure text checks.
#pragma once

#include <string_view>

namespace orvanta::loader {

// Whether `text` is exactly a uuid (36 characters, lower-case hex and four hyphens).
bool is_uuid(std::string_view text);
// Whether `text` is a uuid or "uuid@name" with a name of [0-9a-z] characters.
bool is_asset_id(std::string_view text);

// The sub-asset names of an image: its texture and its sprite frame.
inline constexpr std::string_view kTextureSubAsset = "6c48a";
inline constexpr std::string_view kSpriteFrameSubAsset = "f9941";

}  // namespace orvanta::loader
