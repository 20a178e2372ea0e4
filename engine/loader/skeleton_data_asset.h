// SkeletonDataAsset ("sp.SkeletonData"): a skeleton of the 3.8 JSON export, read, checked and
// bound to its text atlas (engine/skeleton), with the texture of each atlas page. Every sp.Skeleton
// that shows it shares the one SkeletonData.
//
// The pack carries the two text files themselves (they are small), and the page textures by
// reference, each under the page's image name as the atlas writes it:
//   {"uuid": "...", "type": "sp.SkeletonData", "name": "raptorhalf", "data": {
//      "json":  {"file": "raptorhalf.json",  "text": "<the JSON export>"},
//      "atlas": {"file": "raptorhalf.atlas", "text": "<the atlas text>"},
//      "textures": [{"page": "raptorhalf.png", "texture": {"__uuid__": "<image>@6c48a"}}]}}
//
// A skeleton or atlas that does not read, an atlas page without a texture or of another size
// than its texture: the asset stands in without data (error() names the file and the place,
// "raptorhalf.json: animation 'walk', bone 'hip', rotate key 2: time: expected a number, got
// \"x\""), so that a scene runs without the character. A missing or malformed entry in the pack
// itself is an error of the pack, as for every other asset. What it does not do: draw, or pose.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/core/asset.h"
#include "engine/loader/assets.h"
#include "engine/skeleton/skeleton_data.h"

namespace orvanta::loader {

inline constexpr std::string_view kSkeletonDataType = "sp.SkeletonData";

// One atlas page's texture, under the page's image name.
struct SkeletonPageTexture {
  std::string page;
  std::shared_ptr<const TextureAsset> texture;
};

// One of the two text files, with the name that messages give it.
struct SkeletonTextFile {
  std::string file;
  std::string text;
};

class SkeletonDataAsset final : public engine::Asset {
 public:
  SkeletonDataAsset(std::string name, std::shared_ptr<const skeleton::SkeletonData> data,
                    std::vector<std::shared_ptr<const TextureAsset>> pages)
      : name_(std::move(name)), data_(std::move(data)), pages_(std::move(pages)) {}
  // A skeleton whose files could not be used: no data, and why.
  SkeletonDataAsset(std::string name, std::string error) : name_(std::move(name)), error_(std::move(error)) {}

  std::string_view type() const override { return kSkeletonDataType; }
  const std::string& name() const { return name_; }
  // Null when the files were damaged (error() says how).
  const std::shared_ptr<const skeleton::SkeletonData>& data() const { return data_; }
  // The texture of each atlas page, by page index (AtlasMapping::page).
  const std::vector<std::shared_ptr<const TextureAsset>>& page_textures() const { return pages_; }
  const std::string& error() const { return error_; }

 private:
  std::string name_;
  std::shared_ptr<const skeleton::SkeletonData> data_;
  std::vector<std::shared_ptr<const TextureAsset>> pages_;
  std::string error_;
};

// Reads, checks and binds the two files; damage gives the stand-in (see the top of this file).
std::shared_ptr<SkeletonDataAsset> make_skeleton_data_asset(std::string name, const SkeletonTextFile& json,
                                                            const SkeletonTextFile& atlas,
                                                            const std::vector<SkeletonPageTexture>& textures);

}  // namespace orvanta::loader
