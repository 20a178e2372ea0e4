// AssetLibrary: the bundles that are loaded and every asset they hold, by asset id. It is the
// scenes' AssetResolver.
//
// A bundle is loaded in steps, each fed with what the platform fetched (the platform does the
// fetching, the decoding of images and the loading of fonts):
//   1. add_bundle(name, config.json text)      → the configuration (pack path, native files)
//   2. add_pack(name, pack text)               the serialised assets; effects are parsed here
//      add_image / add_font / add_text         each native file the configuration names, in
//      add_native_failure                      any order, also before the pack; or the reason
//                                              the platform could not fetch or decode one
//   3. finish_bundle(name)                     makes textures (on the Device), sprite frames and
//                                              materials, and checks that the bundle is complete:
//                                              every uuid of the configuration is in the pack and
//                                              every native file arrived or failed
// Only then are its assets found. Errors name the bundle and the asset:
//   bundle main: asset "27ca57f5-...": in config.json but not in the pack
//
// One damaged file of a bundle does not lose the bundle where the scene can do without it; the
// loader keeps a stand-in (assets.h) and says so in a notice (take_notices()), one line that
// names the file:
//   image  missing, undecodable, or of another size than the pack gives: drawn as the built-in
//          white texture ("bundle main: native/27/<uuid>.png: the image cannot be decoded; it is
//          drawn as the built-in white texture")
//   font   missing or not a font: its text is drawn with the default face
//   effect a source that does not parse: kept without an effect; a material on it is refused
//   map    a tile map's file missing or refused by the TMX reader: the map is not drawn
//          (tiled_map_asset.h)
//   skeleton  a JSON export or atlas that does not read, or an atlas page that its texture does
//          not fit: kept without data, the skeleton is not drawn (skeleton_data_asset.h)
// A plain text file that does not arrive, and everything in the pack itself, stay errors.
//
// The pack file, our own format:
//   {"format": "orvanta.pack", "version": 1, "bundle": "main", "assets": [
//      {"uuid": "...", "type": "cc.EffectAsset", "name": "builtin-sprite",
//       "data": {"file": "builtin-sprite.effect", "source": "<effect file text>"}},
//      {"uuid": "...", "type": "cc.Material", "name": "ui-sprite-material",
//       "data": {"effect": {"__uuid__": "..."}, "technique": 0, "defines": {"USE_LOCAL": false},
//                "props": {"tint": [1, 1, 1, 1], "mainTexture": {"__uuid__": "...@6c48a"}}}},
//      {"uuid": "<image>", "type": "cc.ImageAsset", "name": "wall7_resized", "data": {"width": 512, "height": 512}},
//      {"uuid": "<image>@6c48a", "type": "cc.Texture2D", "name": "wall7_resized",
//       "data": {"image": {"__uuid__": "<image>"}, "wrap": "repeat", "filter": "linear"}},
//      {"uuid": "<image>@f9941", "type": "cc.SpriteFrame", "name": "wall7_resized",
//       "data": {"texture": {"__uuid__": "<image>@6c48a"}, "rect": [0, 0, 512, 512], "originalSize": [512, 512]}},
//      {"uuid": "...", "type": "cc.TTFFont", "name": "smilesans_mini", "data": {"family": "smilesans_mini"}},
//      {"uuid": "...", "type": "cc.TextAsset", "name": "...", "data": {}},
//      {"uuid": "...", "type": "cc.TiledMapAsset", "name": "map",
//       "data": {"images": [{"source": "barriers.png", "frame": {"__uuid__": "<image>@f9941"}}]}},
//      {"uuid": "...", "type": "sp.SkeletonData", "name": "raptorhalf", "data": {<skeleton_data_asset.h>}},
//      {"uuid": "...", "type": "cc.SceneAsset", "name": "Scene_Orvanta", "data": {<scene format>}}]}
// A material may name effects and textures of bundles loaded before it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/class_registry.h"
#include "engine/core/scene.h"
#include "engine/loader/assets.h"
#include "engine/loader/bundle_config.h"
#include "common/result.h"
#include "engine/render/device.h"

namespace orvanta::loader {

class AssetLibrary final : public engine::AssetResolver {
 public:
  // `device` makes the textures; null leaves them without a GPU texture (tools, tests). The
  // Device must outlive the library.
  explicit AssetLibrary(render::Device* device);
  ~AssetLibrary() override;
  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

  Result<const BundleConfig*> add_bundle(std::string_view name, std::string_view config_text);
  Status add_pack(std::string_view bundle, std::string_view pack_text);
  // Pixels: width × height × 4 bytes, not premultiplied, bottom row first.
  Status add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                   std::vector<std::uint8_t> rgba);
  Status add_font(std::string_view bundle, std::string_view uuid, std::string family);
  Status add_text(std::string_view bundle, std::string_view uuid, std::string text);
  // The platform could not fetch or decode native file `uuid`; `reason` says why ("the image
  // cannot be decoded"). An image, a font or a tile map is done without (a notice); plain text
  // makes finish_bundle() fail.
  Status add_native_failure(std::string_view bundle, std::string_view uuid, std::string_view reason);
  Status finish_bundle(std::string_view bundle);

  // The notices since the last call, in the order they arose: what the bundles do without.
  std::vector<std::string> take_notices();

  // Whether the bundle has finished loading.
  bool ready(std::string_view bundle) const;
  // The configuration of a bundle added so far, or nullptr.
  const BundleConfig* config(std::string_view bundle) const;
  // An asset of a finished bundle, or null.
  std::shared_ptr<engine::Asset> find(std::string_view asset_id) const;
  template <typename T>
  std::shared_ptr<T> find_as(std::string_view asset_id) const {
    return std::dynamic_pointer_cast<T>(find(asset_id));
  }

  // Whether a finished bundle registers a scene under `url`.
  bool has_scene(std::string_view url) const;
  // Reads the scene registered under `url` ("db://assets/....scene") by a finished bundle; the
  // scene's classes must be registered by now.
  Result<std::unique_ptr<engine::Scene>> load_scene(std::string_view url, const engine::ClassRegistry& classes);

  Result<std::shared_ptr<engine::Asset>> resolve(const engine::AssetRef& ref, std::string_view expected_type) override;

  struct Bundle;

 private:
  Bundle* bundle_for(std::string_view name, bool pending);
  render::Device* device_;
  std::map<std::string, std::unique_ptr<Bundle>, std::less<>> bundles_;
  std::vector<std::string> notices_;
};

}  // namespace orvanta::loader
