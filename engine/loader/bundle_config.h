// A bundle's configuration, "assets/<bundle>/config.json": what the bundle holds and where its
// files are. Our own format:
//
//   {
//     "format": "orvanta.bundle", "version": 1,
//     "name": "main",                     the bundle's folder name under assets/
//     "deps": [],                         bundles that must be loaded first
//     "pack": "import/0f/0fef9909a.json", the one pack file with every serialised asset
//     "uuids": ["27ca57f5-...", "27ca57f5-...@6c48a", ...],   every asset id the pack holds
//     "paths": {"db:/assets/Orvanta-samples/Scene_Orvanta": {"uuid": "...", "type": "cc.SceneAsset"}},
//     "scenes": {"db://assets/Orvanta-samples/Scene_Orvanta.scene": "<uuid>"},
//     "native": [{"uuid": "b1c59c78-...", "file": "native/b1/b1c59c78-.../smilesans_mini.ttf"}]
//   }
//
// The bundle's script is always "index.js" beside it (SystemJS register format): it is fetched
// together with this file, before its contents are known. A pack file is named by its id, in a folder named by the id's first two characters. Native
// files keep their own formats under native/<first two characters of the uuid>/, as
// "<uuid>.<ext>" or "<uuid>/<name>.<ext>"; the extension says the kind: png (image), ttf (font),
// tmx (text). Every uuid that paths, scenes and native files name is one of "uuids".
// Pure parsing; the checks fail with "bundle main: config.json: ..." messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta::loader {

enum class NativeKind { Image, Font, Text };

// "image", "font", "text".
std::string_view native_kind_name(NativeKind kind);

struct NativeFile {
  std::string uuid;
  std::string file;  // relative to the bundle's folder
  NativeKind kind = NativeKind::Image;
};

struct BundlePath {
  std::string path;  // "db:/assets/Orvanta-samples/Scene_Orvanta"
  std::string uuid;
  std::string type;  // "cc.SceneAsset"
};

struct BundleScene {
  std::string url;   // "db://assets/Orvanta-samples/Scene_Orvanta.scene"
  std::string uuid;
};

struct BundleConfig {
  std::string name;
  std::vector<std::string> deps;
  std::string pack;
  std::vector<std::string> uuids;
  std::vector<BundlePath> paths;
  std::vector<BundleScene> scenes;
  std::vector<NativeFile> natives;

  bool holds(std::string_view asset_id) const;
};

// Reads and checks a configuration; `expected_name` is the bundle it was fetched for.
Result<BundleConfig> parse_bundle_config(std::string_view text, std::string_view expected_name);

}  // namespace orvanta::loader
