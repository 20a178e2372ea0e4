// AssetLibrary: the bundles that are loaded and every asset they hold, by asset id. It is the
// scenes' AssetResolver.
//
// A bundle is loaded in steps, each fed with what the platform fetched (the platform does the
// fetching, the decoding of images and the loading of fonts):
//   1. add_bundle(name, config.json text)      → the configuration (pack path, native files)
//   2. add_pack(name, pack text)               the serialised assets; effects are parsed here
//      add_image / add_font / add_text         each native file the configuration names, in
//                                              any order, also before the pack
//   3. finish_bundle(name)                     makes textures (on the Device), sprite frames and
//                                              materials, and checks that the bundle is complete:
//                                              every uuid of the configuration is in the pack and
//                                              every native file arrived, with the size the pack
//                                              gives for it
// Only then are its assets found. Errors name the bundle and the asset:
//   bundle main: asset "27ca57f5-...": the image is 256 × 256, the pack says 512 × 512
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
  Status finish_bundle(std::string_view bundle);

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
};

}  // namespace orvanta::loader
