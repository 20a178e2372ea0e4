// Asset references: how a component names an asset (texture, sprite frame, material, effect,
// font, map, skeleton...) by its uuid, optionally with a sub-asset name ("uuid@f9941": the sprite
// frame f9941 inside an image asset). The asset itself is whatever the loader made of it: a
// class derived from Asset. Core knows no asset kinds and never loads anything; while a scene
// is read, an AssetResolver that the loader provides turns each reference into the asset.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvanta::engine {

// Base of every loaded asset.
class Asset {
 public:
  virtual ~Asset();
  // The asset's type as fields name it: "cc.SpriteFrame", "cc.Material", "cc.EffectAsset".
  virtual std::string_view type() const = 0;
};

struct AssetRef {
  std::string uuid;                // "27ca57f5-66b3-47c3-8f99-95ef1152f110"; empty: no asset
  std::string sub_asset;           // "f9941", or empty
  std::shared_ptr<Asset> asset;    // the resolved asset; null while unresolved

  bool empty() const { return uuid.empty(); }
  // "uuid" or "uuid@sub_asset", as scenes store it.
  std::string text() const { return sub_asset.empty() ? uuid : uuid + "@" + sub_asset; }
  // The resolved asset as T, or nullptr.
  template <typename T>
  T* as() const {
    return dynamic_cast<T*>(asset.get());
  }
  // Two references are equal when they name the same asset (resolved or not).
  friend bool operator==(const AssetRef& a, const AssetRef& b) {
    return a.uuid == b.uuid && a.sub_asset == b.sub_asset;
  }
};

// Splits "uuid@sub" at the first "@".
AssetRef parse_asset_ref(std::string_view text);

// Supplied by the loader: finds (already loaded) assets for the scene being read.
class AssetResolver {
 public:
  virtual ~AssetResolver();
  // The asset that `ref` names. `expected_type` is what the field wants ("cc.SpriteFrame"), or
  // empty when any type will do; a resolver refuses an asset of another type. The error text is
  // the resolver's own ("not in bundle main", "is a cc.Texture2D").
  virtual Result<std::shared_ptr<Asset>> resolve(const AssetRef& ref, std::string_view expected_type) = 0;
};

}  // namespace orvanta::engine
