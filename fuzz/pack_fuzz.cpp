// Fuzz target: a bundle's pack file through the asset library (engine/loader/asset_library.h),
// without a GPU: the pack is added to a bundle whose configuration holds every uuid the pack
// lists, the bundle is finished, and every asset and scene it holds is looked up and read.
// Input: pack text. Property: beyond not crashing, a finished bundle finds every uuid it holds.
#include <nlohmann/json.hpp>

#include "engine/loader/asset_library.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scene_classes.h"

using namespace orvanta;
using nlohmann::json;

namespace {

// The native file of each image, font and text asset of the pack: its kind's extension.
std::string native_extension(const json& asset) {
  if (!asset.contains("type")) return {};
  if (asset["type"] == "cc.ImageAsset") return "png";
  if (asset["type"] == "cc.TTFFont") return "ttf";
  if (asset["type"] == "cc.TextAsset" || asset["type"] == "cc.TiledMapAsset") return "tmx";
  return {};
}

// A configuration for the pack's bundle that holds every asset id the pack lists, with a native
// file for each image, font and text, and each scene asset under a url of its own.
json configuration_for(const json& pack, std::string& bundle) {
  json config = {{"format", "orvanta.bundle"},  {"version", 1},          {"name", bundle},
                 {"deps", json::array()},       {"pack", "import/07/07c50ca06.json"},
                 {"uuids", json::array()},      {"paths", json::object()}, {"scenes", json::object()},
                 {"native", json::array()}};
  if (!pack.is_object()) return config;
  if (pack.contains("bundle") && pack["bundle"].is_string()) config["name"] = bundle = pack["bundle"].get<std::string>();
  if (!pack.contains("assets") || !pack["assets"].is_array()) return config;
  for (const json& asset : pack["assets"]) {
    if (!asset.is_object() || !asset.contains("uuid") || !asset["uuid"].is_string()) continue;
    const std::string uuid = asset["uuid"].get<std::string>();
    config["uuids"].push_back(uuid);
    if (const std::string ext = native_extension(asset); !ext.empty())
      config["native"].push_back({{"uuid", uuid}, {"file", "native/" + uuid.substr(0, 2) + "/" + uuid + "." + ext}});
    if (asset.contains("type") && asset["type"] == "cc.SceneAsset" && uuid.find('@') == std::string::npos)
      config["scenes"]["db://assets/" + uuid + ".scene"] = uuid;
  }
  return config;
}

}  // namespace

ORVANTA_FUZZ_TARGET {
  const std::string_view text = fuzz::as_text(data, size);
  const json pack = json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::string bundle = "main";
  const json config = configuration_for(pack, bundle);

  loader::AssetLibrary library(nullptr);
  // A configuration the reader refuses (a pack naming a bundle or ids it cannot hold) says
  // nothing about the pack: those inputs end here.
  const auto added = library.add_bundle(bundle, config.dump(-1, ' ', false, json::error_handler_t::replace));
  if (!added) return 0;
  if (!library.add_pack(bundle, text)) return 0;
  // Each native file as the platform would hand it over: images blank, at the size the pack says.
  for (const json& asset : pack["assets"]) {
    const std::string ext = native_extension(asset);
    if (ext.empty()) continue;
    const std::string uuid = asset["uuid"].get<std::string>();
    Status given;
    if (ext == "png") {
      const json& d = asset.value("data", json::object());
      const int w = d.is_object() && d.value("width", json()).is_number_integer() ? d["width"].get<int>() : 1;
      const int h = d.is_object() && d.value("height", json()).is_number_integer() ? d["height"].get<int>() : 1;
      if (w < 1 || h < 1 || w > 1024 || h > 1024) return 0;
      given = library.add_image(bundle, uuid, w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4));
    } else if (ext == "ttf") {
      given = library.add_font(bundle, uuid, "fuzz");
    } else {
      given = library.add_text(bundle, uuid, "<map/>");
    }
    if (!given) return 0;
  }
  if (!library.finish_bundle(bundle)) return 0;
  const loader::BundleConfig* held = library.config(bundle);
  fuzz::check(held != nullptr && library.ready(bundle), "a finished bundle is ready");
  for (const std::string& uuid : held->uuids) fuzz::check(library.find(uuid) != nullptr, "a finished bundle finds its assets", uuid);
  for (const loader::BundleScene& scene : held->scenes) (void)library.load_scene(scene.url, fuzz::scene_classes());
  return 0;
}
