#include "engine/loader/asset_library.h"

#include <functional>
#include <set>
#include <utility>

#include "engine/core/scene_json.h"
#include "engine/loader/internal/json_read.h"
#include "engine/loader/internal/skeleton_entry.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/loader/uuid.h"

namespace orvanta::loader {

using detail::Json;
using detail::ObjectReader;

namespace {

// One checked item of the pack's "assets" list. The type decides in which phase of finish_bundle()
// it is built; data stays raw JSON until then, except that effects are parsed in add_pack().
struct PackEntry {
  std::string uuid;
  std::string type;
  std::string name;
  Json data;
};

// Decoded pixels waiting for finish_bundle(), four bytes each. Emptying rgba there marks an image
// that arrived but cannot be used.
struct ReceivedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// {"__uuid__": id} → id.
Result<std::string> asset_ref_of(const ObjectReader& data, std::string_view key) {
  // A missing key gets its own message, since raw() is read only once has() has found the key.
  if (!data.has(key)) return Error{data.path(key) + ": missing"};
  const Json& v = data.raw(key);
  // The tests run left to right, so the value is read as a string only after it is known to exist
  // and to be one. Size 1 refuses extra keys: {"__uuid__": id, "x": 1} is an error, not a
  // reference.
  if (!v.is_object() || v.size() != 1 || !v.contains("__uuid__") || !v["__uuid__"].is_string() ||
      !is_asset_id(v["__uuid__"].get<std::string>()))
    return data.error(key, "expected {\"__uuid__\": asset id}, got " + detail::quote(v));
  return v["__uuid__"].get<std::string>();
}

// Reads exactly count whole numbers from 0 to 65536. The bounds let callers add two of the results
// in an int without overflow.
Result<std::vector<int>> ints_of(const ObjectReader& data, std::string_view key, std::size_t count) {
  if (!data.has(key)) return Error{data.path(key) + ": missing"};
  const Json& v = data.raw(key);
  std::vector<int> out;
  if (v.is_array() && v.size() == count) {
    for (const Json& n : v) {
      // Stopping at the first bad number leaves out short, so the size test below catches it
      // together with a wrong length or a value that is no list. With count 4, [0, 0, -1, 8] stops
      // at two numbers and is refused.
      if (!n.is_number_integer() || n.get<std::int64_t>() < 0 || n.get<std::int64_t>() > 65536) break;
      out.push_back(n.get<int>());
    }
  }
  if (out.size() != count)
    return data.error(key, "expected " + std::to_string(count) + " whole numbers from 0 to 65536, got " + detail::quote(v));
  return out;
}

std::string size_text(int w, int h) { return std::to_string(w) + " × " + std::to_string(h); }

// Endings for notices about damage the bundle can live with. They begin with a semicolon because
// they are appended to a reason, so a reason should lose its closing full stop first.
constexpr const char* kDrawnWhite = "; it is drawn as the built-in white texture";
constexpr const char* kDefaultFace = "; its text is drawn with the default face";
constexpr const char* kMapNotDrawn = "; the tile map is not drawn";

// The "images" of a tile map's pack entry: each image path the map names, with its frame.
Result<std::vector<TiledMapImage>> tiled_map_images(
    const ObjectReader& data, const std::function<std::shared_ptr<engine::Asset>(const std::string&)>& lookup) {
  if (!data.has("images") || !data.raw("images").is_array()) return data.error("images", "expected a list of images");
  std::vector<TiledMapImage> out;
  const Json& list = data.raw("images");
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Paths carry the list index, so an error points at the very item, as in images[2].
    const std::string where = data.path("images") + "[" + std::to_string(i) + "]";
    if (!list[i].is_object()) return Error{where + ": expected {\"source\": image path, \"frame\": sprite frame}"};
    const ObjectReader image(list[i], where);
    TiledMapImage bound;
    ORVANTA_LOADER_TRY(image.get("source", bound.source, true));
    auto frame_id = asset_ref_of(image, "frame");
    if (!frame_id) return frame_id.error();
    // The cast gives null both for an id that was not found and for an asset of another type, so
    // the one test below covers both. Frames of the same bundle must already be built when this
    // runs, which is why tile maps come after sprite frames in finish_bundle().
    bound.frame = std::dynamic_pointer_cast<const SpriteFrameAsset>(lookup(*frame_id));
    if (!bound.frame) return image.error("frame", "\"" + *frame_id + "\" is not a loaded cc.SpriteFrame");
    out.push_back(std::move(bound));
  }
  return out;
}
constexpr const char* kSkeletonNotDrawn = "; the skeleton is not drawn";

}  // namespace

// Everything known about one bundle, from its configuration to its published assets. It moves one
// way: configured, then has_pack, then finished. The maps between entries and assets only hold
// parts for finish_bundle() and are emptied when it succeeds.
struct AssetLibrary::Bundle {
  BundleConfig config;
  bool has_pack = false;
  // Set as the last step of a successful finish_bundle(). It opens the bundle to find() and closes
  // it to further parts.
  bool finished = false;
  std::vector<PackEntry> entries;
  // Each effect of an accepted pack is either here or in effect_errors; finish_bundle() relies on
  // that when it reads this map with at().
  std::map<std::string, std::shared_ptr<const render::Effect>, std::less<>> effects;  // parsed early
  std::map<std::string, std::string, std::less<>> effect_errors;  // sources that did not parse
  std::map<std::string, ReceivedImage, std::less<>> images;
  std::map<std::string, std::string, std::less<>> failed_natives;  // uuid → why
  std::map<std::string, std::string, std::less<>> fonts;
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>> assets;  // published when finished

  std::string where() const { return "bundle " + config.name; }
  Error error(std::string_view asset, std::string_view what) const {
    return Error{where() + ": asset \"" + std::string(asset) + "\": " + std::string(what)};
  }
  // A line about native file `n`: "bundle main: native/27/<uuid>.png: <what>".
  std::string about(const NativeFile& n, std::string_view what) const {
    return where() + ": " + n.file + ": " + std::string(what);
  }
  // Returns a pointer into config.natives, or nullptr when the configuration names no native file
  // for the uuid. The pointer holds only while that list is left unchanged.
  const NativeFile* native(std::string_view uuid) const {
    for (const auto& n : config.natives)
      if (n.uuid == uuid) return &n;
    return nullptr;
  }
};

AssetLibrary::AssetLibrary(render::Device* device) : device_(device) {}

// Destroys the textures this library created, so the device must outlive the library. A texture
// over a damaged image is skipped: its handle is the device's shared white texture, which is not
// ours to destroy. Without a device no textures were created.
AssetLibrary::~AssetLibrary() {
  if (!device_) return;
  for (auto& [name, bundle] : bundles_)
    for (auto& [id, asset] : bundle->assets)
      if (auto* texture = dynamic_cast<TextureAsset*>(asset.get());
          texture && texture->handle() && !texture->image().damaged())
        device_->destroy(texture->handle());
}

// With pending set, a finished bundle counts as absent. The add_ methods and finish_bundle() use
// that to refuse parts that come too late with the same error as parts for an unknown bundle.
AssetLibrary::Bundle* AssetLibrary::bundle_for(std::string_view name, bool pending) {
  auto it = bundles_.find(name);
  if (it == bundles_.end()) return nullptr;
  if (pending && it->second->finished) return nullptr;
  return it->second.get();
}

// Registers a bundle and returns its parsed configuration. The bundles it depends on must have
// passed finish_bundle() already, so references into them can be resolved when this one is built.
// A bundle that lists itself is refused too, as it is not ready yet.
Result<const BundleConfig*> AssetLibrary::add_bundle(std::string_view name, std::string_view config_text) {
  if (bundles_.count(name)) return Error{"bundle " + std::string(name) + ": loaded twice"};
  auto config = parse_bundle_config(config_text, name);
  if (!config) return Error{config.error()};
  for (const auto& dep : config->deps)
    if (!ready(dep))
      return Error{"bundle " + std::string(name) + ": depends on bundle " + dep + ", which is not loaded"};
  auto bundle = std::make_unique<Bundle>();
  bundle->config = std::move(*config);
  // The address stays good after the move below, because the move hands over the pointer to the
  // Bundle and not the Bundle itself.
  const BundleConfig* out = &bundle->config;
  bundles_.emplace(std::string(name), std::move(bundle));
  return out;
}

// Checks the pack's header, then its entries, and keeps them for finish_bundle(). Whether the ids
// match the configuration is tested only there. A bundle takes one pack.
Status AssetLibrary::add_pack(std::string_view name, std::string_view pack_text) {
  Bundle* b = bundle_for(name, true);
  if (!b) return Error{"bundle " + std::string(name) + ": pack file without a configuration"};
  if (b->has_pack) return Error{b->where() + ": pack file given twice"};
  const std::string what = b->where() + ": " + b->config.pack;
  auto json = detail::parse_document(pack_text, what);
  if (!json) return Error{json.error()};
  if (!json->is_object()) return Error{what + ": expected an object"};
  const ObjectReader top(*json, what, true);
  std::string format, bundle_name;
  std::int64_t version = 0;
  ORVANTA_LOADER_TRY(top.get("format", format, true));
  if (format != "orvanta.pack") return top.error("format", "expected \"orvanta.pack\", got \"" + format + "\"");
  // The wide range lets a plausible other version through to the clearer message below: version 2
  // is told that only 1 is supported, while 5000 is simply out of range.
  ORVANTA_LOADER_TRY(top.get_int("version", 0, 1000, version, true));
  if (version != 1) return top.error("version", "version " + std::to_string(version) + " is not supported (only 1)");
  ORVANTA_LOADER_TRY(top.get("bundle", bundle_name, true));
  if (bundle_name != name) return top.error("bundle", "the pack belongs to bundle \"" + bundle_name + "\"");
  if (!top.has("assets") || !top.raw("assets").is_array()) return top.error("assets", "expected a list of assets");

  std::set<std::string> seen;
  // Gathered locally and moved into the bundle at the end, so a pack refused halfway leaves no
  // entries behind.
  std::vector<PackEntry> entries;
  const Json& list = top.raw("assets");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = top.path("assets") + "[" + std::to_string(i) + "]";
    if (!list[i].is_object()) return Error{where + ": expected an object"};
    const ObjectReader e(list[i], where);
    PackEntry entry;
    ORVANTA_LOADER_TRY(e.get("uuid", entry.uuid, true));
    ORVANTA_LOADER_TRY(e.get("type", entry.type, true));
    ORVANTA_LOADER_TRY(e.get("name", entry.name, true));
    if (!is_asset_id(entry.uuid)) return e.error("uuid", "\"" + entry.uuid + "\" is not an asset id");
    // A repeated uuid has to be caught here: finish_bundle() compares ids as a set and stores
    // assets by id, so the later entry would quietly replace the earlier one.
    if (!seen.insert(entry.uuid).second) return e.error("uuid", "\"" + entry.uuid + "\" is in the pack twice");
    if (!e.has("data") || !e.raw("data").is_object()) return e.error("data", "expected an object");
    // A copy, because the parsed document is gone when add_pack() returns.
    entry.data = e.raw("data");
    entries.push_back(std::move(entry));
  }
  // Effects are parsed now, so that a broken effect is reported with the pack that carries it.
  // A source that does not parse is damage to that effect alone: noted, kept without an effect.
  std::vector<std::string> damaged;
  for (const PackEntry& entry : entries) {
    if (entry.type != "cc.EffectAsset") continue;
    const ObjectReader data(entry.data, b->where() + ": asset \"" + entry.uuid + "\"", true);
    // The default name serves for messages when the entry gives no "file": an entry named glow is
    // reported as glow.effect.
    std::string file = entry.name + ".effect", source;
    ORVANTA_LOADER_TRY(data.get("file", file));
    ORVANTA_LOADER_TRY(data.get("source", source, true));
    auto effect = render::Effect::parse(source, file);
    if (effect) {
      b->effects.emplace(entry.uuid, std::move(*effect));
    } else {
      // Kept for finish_bundle(), which builds an EffectAsset carrying this message instead of an
      // effect. The bundle then fails only if a material uses it.
      b->effect_errors.emplace(entry.uuid, effect.message());
      damaged.push_back(b->error(entry.uuid, effect.message()).message);
    }
  }
  // Added only after the whole loop has passed, so a pack that is refused adds no notices of its
  // own.
  notices_.insert(notices_.end(), damaged.begin(), damaged.end());
  b->entries = std::move(entries);
  b->has_pack = true;
  return {};
}

// Takes the decoded pixels of an image the configuration names. Only the configuration is
// consulted, so the image may come before or after the pack; its size is compared with the pack's
// in finish_bundle().
Status AssetLibrary::add_image(std::string_view name, std::string_view uuid, int width, int height,
                               std::vector<std::uint8_t> rgba) {
  Bundle* b = bundle_for(name, true);
  if (!b) return Error{"bundle " + std::string(name) + ": image without a configuration"};
  const NativeFile* n = b->native(uuid);
  if (!n || n->kind != NativeKind::Image) return b->error(uuid, "the configuration names no image of this uuid");
  // Four bytes per pixel, so a 2 × 3 image needs exactly 24. The sign tests come first because a
  // negative number cast to size_t would turn into a huge one.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return b->error(uuid, "decoded pixels do not match the size " + size_text(width, height));
  b->images[std::string(uuid)] = {width, height, std::move(rgba)};
  b->failed_natives.erase(std::string(uuid));
  return {};
}

// Records the family name under which a font's text is to be drawn; the font file itself does not
// pass through here.
Status AssetLibrary::add_font(std::string_view name, std::string_view uuid, std::string family) {
  Bundle* b = bundle_for(name, true);
  if (!b) return Error{"bundle " + std::string(name) + ": font without a configuration"};
  const NativeFile* n = b->native(uuid);
  if (!n || n->kind != NativeKind::Font) return b->error(uuid, "the configuration names no font of this uuid");
  // An empty family is reserved: finish_bundle() gives it to fonts whose file failed.
  if (family.empty()) return b->error(uuid, "empty font family");
  b->fonts[std::string(uuid)] = std::move(family);
  b->failed_natives.erase(std::string(uuid));
  return {};
}

// Keeps the text as it came. Whether it is plain text or a tile map depends on the pack entry's
// type, so reading it waits for finish_bundle().
Status AssetLibrary::add_text(std::string_view name, std::string_view uuid, std::string text) {
  Bundle* b = bundle_for(name, true);
  if (!b) return Error{"bundle " + std::string(name) + ": text file without a configuration"};
  const NativeFile* n = b->native(uuid);
  if (!n || n->kind != NativeKind::Text) return b->error(uuid, "the configuration names no text file of this uuid");
  b->texts[std::string(uuid)] = std::move(text);
  return {};
}

Status AssetLibrary::add_native_failure(std::string_view name, std::string_view uuid, std::string_view reason) {
  Bundle* b = bundle_for(name, true);
  if (!b) return Error{"bundle " + std::string(name) + ": native file without a configuration"};
  const NativeFile* n = b->native(uuid);
  if (!n) return b->error(uuid, "the configuration names no native file of this uuid");
  b->failed_natives[std::string(uuid)] = std::string(reason);
  // A text file's asset says at finish_bundle() what follows (a map is left out, plain text stops
  // the bundle), once the pack has told which it is.
  if (n->kind == NativeKind::Text) return {};
  // The latest report counts, so data received earlier for this file is dropped. The uuid can be
  // in only one of the two maps that matters for its kind; erasing from the other does nothing.
  b->images.erase(std::string(uuid));
  b->fonts.erase(std::string(uuid));
  // The notice goes on after the reason: a browser's closing full stop would end it early.
  if (reason.ends_with('.')) reason.remove_suffix(1);
  notices_.push_back(b->about(*n, std::string(reason) + (n->kind == NativeKind::Image ? kDrawnWhite : kDefaultFace)));
  return {};
}

// Empties the list as it returns it, so each notice is handed out once.
std::vector<std::string> AssetLibrary::take_notices() { return std::exchange(notices_, {}); }

// Builds the bundle's assets in phases, each using only results of earlier phases or of finished
// bundles. They gather in a local map and are published in one move at the end, so a failure
// leaves nothing visible to find(). Received pixels and texts are moved into the assets as they
// are built, not copied.
Status AssetLibrary::finish_bundle(std::string_view name) {
  Bundle* b = bundle_for(name, true);
  if (!b) return Error{"bundle " + std::string(name) + ": finished without a configuration, or twice"};
  if (!b->has_pack) return Error{b->where() + ": finished before its pack file arrived"};

  // The ids of pack and configuration must match in both directions. If the configuration lists A
  // and B and the pack holds only A, the first loop passes and the second reports B.
  std::set<std::string> in_pack;
  for (const PackEntry& e : b->entries) {
    if (!b->config.holds(e.uuid)) return b->error(e.uuid, "in the pack but not in config.json");
    in_pack.insert(e.uuid);
  }
  for (const std::string& id : b->config.uuids)
    if (!in_pack.count(id)) return b->error(id, "in config.json but not in the pack");

  std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>> made;
  // Device textures made during this call. Nothing else would free them if a later entry fails, so
  // every error return after the first one is created has to run cleanup(), either through fail()
  // or directly.
  std::vector<render::TextureHandle> created_textures;
  auto cleanup = [&] {
    if (device_)
      for (auto t : created_textures) device_->destroy(t);
  };
  // An asset of this bundle (made in an earlier phase) or of a finished bundle.
  auto lookup = [&](const std::string& id) -> std::shared_ptr<engine::Asset> {
    // This bundle's own assets are searched first; find() cannot see them, since the bundle is not
    // finished yet.
    if (auto it = made.find(id); it != made.end()) return it->second;
    return find(id);
  };
  auto fail = [&](std::string_view asset, std::string_view what) -> Status {
    cleanup();
    return b->error(asset, what);
  };
  auto entry_reader = [&](const PackEntry& e) {
    return ObjectReader(e.data, b->where() + ": asset \"" + e.uuid + "\"", true);
  };
  // The types whose content comes from a separate file. The check below works both ways: such a
  // type must have a native file, and the others must not.
  auto needs_native = [](const std::string& type) {
    return type == "cc.ImageAsset" || type == "cc.TTFFont" || type == "cc.TextAsset" || type == kTiledMapAssetType;
  };

  // Phase 1: native-backed assets, effects and scenes.
  for (const PackEntry& e : b->entries) {
    const NativeFile* n = b->native(e.uuid);
    if (needs_native(e.type) && !n) return fail(e.uuid, "a " + e.type + " needs a native file; config.json names none");
    if (!needs_native(e.type) && n) return fail(e.uuid, "a " + e.type + " has no native file");
    const ObjectReader data = entry_reader(e);
    if (e.type == "cc.ImageAsset") {
      // Read as 64-bit, then narrowed; the limit of 16384 makes the casts to int below lossless.
      std::int64_t w = 0, h = 0;
      if (Status s = data.get_int("width", 1, 16384, w, true); !s) return fail(e.uuid, s.message());
      if (Status s = data.get_int("height", 1, 16384, h, true); !s) return fail(e.uuid, s.message());
      auto it = b->images.find(e.uuid);
      const bool failed = b->failed_natives.count(e.uuid) > 0;
      if (it == b->images.end() && !failed) return fail(e.uuid, "its image \"" + n->file + "\" did not arrive");
      // The order matters: after a failure there may be no received image, so failed is tested
      // before the iterator is used. If it did not fail, the check above has made sure the
      // iterator is valid.
      if (!failed && (it->second.width != w || it->second.height != h)) {
        // Sprite frames cut the pack's rectangles out of it: pixels of another size cannot serve.
        notices_.push_back(b->about(*n, "the image is " + size_text(it->second.width, it->second.height) +
                                            ", the pack says " + size_text(static_cast<int>(w), static_cast<int>(h)) +
                                            kDrawnWhite));
        it->second.rgba.clear();
      }
      if (failed || it->second.rgba.empty())
        made[e.uuid] = std::make_shared<ImageAsset>(static_cast<int>(w), static_cast<int>(h), std::vector<std::uint8_t>{});
      else
        made[e.uuid] = std::make_shared<ImageAsset>(it->second.width, it->second.height, std::move(it->second.rgba));
    } else if (e.type == "cc.TTFFont") {
      auto it = b->fonts.find(e.uuid);
      const bool failed = b->failed_natives.count(e.uuid) > 0;
      if (it == b->fonts.end() && !failed) return fail(e.uuid, "its font \"" + n->file + "\" did not arrive");
      made[e.uuid] = std::make_shared<FontAsset>(failed ? std::string() : it->second);
    } else if (e.type == "cc.TextAsset") {
      if (auto bad = b->failed_natives.find(e.uuid); bad != b->failed_natives.end()) {
        cleanup();
        return Error{b->about(*n, bad->second)};
      }
      auto it = b->texts.find(e.uuid);
      if (it == b->texts.end()) return fail(e.uuid, "its file \"" + n->file + "\" did not arrive");
      made[e.uuid] = std::make_shared<TextAsset>(std::move(it->second));
    } else if (e.type == "cc.EffectAsset") {
      if (auto bad = b->effect_errors.find(e.uuid); bad != b->effect_errors.end())
        made[e.uuid] = std::make_shared<EffectAsset>(e.name, bad->second);
      else
        made[e.uuid] = std::make_shared<EffectAsset>(e.name, b->effects.at(e.uuid));
    } else if (e.type == "cc.SceneAsset") {
      // The scene gets its own copy of the JSON, as the entries are cleared once the bundle is
      // finished.
      made[e.uuid] = std::make_shared<SceneAsset>(e.name, std::make_shared<const Json>(e.data));
    } else if (e.type != "cc.Texture2D" && e.type != "cc.SpriteFrame" && e.type != "cc.Material" &&
               e.type != kTiledMapAssetType && e.type != kSkeletonDataType) {
      // The types named in the condition above are built in the later phases. A new type of that
      // sort must be added both there and to the phase list below; in the condition alone, its
      // entries would be passed over without an asset or an error.
      return fail(e.uuid, "unknown asset type \"" + e.type + "\"");
    }
  }
  // Phase 2: textures. Phase 3: sprite frames. Phase 4: materials and tile maps. Phase 5: skeletons.
  for (std::string_view phase :
       {"cc.Texture2D", "cc.SpriteFrame", "cc.Material", kTiledMapAssetType.data(), kSkeletonDataType.data()}) {
    // Each phase goes through all entries, so the pack may list them in any order: a sprite frame
    // can stand before its texture.
    for (const PackEntry& e : b->entries) {
      if (e.type != phase) continue;
      const ObjectReader data = entry_reader(e);
      if (e.type == kTiledMapAssetType) {
        // The image list is checked even if the map's own file failed, so a bad frame reference
        // stops the bundle while a bad map file does not.
        auto images = tiled_map_images(data, lookup);
        if (!images) {
          cleanup();
          return images.error();  // its path names the bundle and the asset already
        }
        const NativeFile& n = *b->native(e.uuid);
        std::shared_ptr<TiledMapAsset> map;
        if (auto bad = b->failed_natives.find(e.uuid); bad != b->failed_natives.end()) {
          map = std::make_shared<TiledMapAsset>(e.name, n.file + ": " + bad->second);
        } else {
          auto text = b->texts.find(e.uuid);
          if (text == b->texts.end()) return fail(e.uuid, "its file \"" + n.file + "\" did not arrive");
          map = read_tiled_map_asset(e.name, std::move(text->second), n.file, std::move(*images));
        }
        // A failed download and a text that could not be read meet here: both give an asset
        // without a map but with an error, and the bundle goes on.
        if (!map->map()) {
          std::string why = map->error();
          if (why.ends_with('.')) why.pop_back();
          notices_.push_back(b->where() + ": " + why + kMapNotDrawn);
        }
        made[e.uuid] = std::move(map);
      } else if (e.type == "cc.Texture2D") {
        auto image_id = asset_ref_of(data, "image");
        if (!image_id) return fail(e.uuid, image_id.message());
        auto image = std::dynamic_pointer_cast<const ImageAsset>(lookup(*image_id));
        if (!image) return fail(e.uuid, "its image \"" + *image_id + "\" is not a loaded cc.ImageAsset");
        // These defaults stand when the entry leaves the keys out.
        std::string wrap = "clamp", filter = "linear";
        if (Status s = data.get("wrap", wrap); !s) return fail(e.uuid, s.message());
        if (Status s = data.get("filter", filter); !s) return fail(e.uuid, s.message());
        if (wrap != "clamp" && wrap != "repeat") return fail(e.uuid, "wrap \"" + wrap + "\": expected clamp or repeat");
        if (filter != "linear" && filter != "nearest")
          return fail(e.uuid, "filter \"" + filter + "\": expected linear or nearest");
        render::TextureDesc desc{image->width(), image->height(),
                                 filter == "linear" ? render::Filter::Linear : render::Filter::Nearest,
                                 wrap == "repeat" ? render::Wrap::Repeat : render::Wrap::Clamp};
        // Stays empty when the library has no device; the asset is still made, with its image and
        // description.
        render::TextureHandle handle;
        if (device_ && image->damaged()) {
          // Borrowed from the device, and so left out of created_textures: cleanup() must not
          // destroy a texture that others share.
          handle = device_->white_texture();
        } else if (device_) {
          auto created = device_->create_texture(desc, image->rgba());
          if (!created) return fail(e.uuid, created.message());
          handle = *created;
          // Noted at once, so that a failure in any later entry destroys it. After success the
          // destructor takes over through the published assets.
          created_textures.push_back(handle);
        }
        made[e.uuid] = std::make_shared<TextureAsset>(image, desc, handle);
      } else if (e.type == "cc.SpriteFrame") {
        auto texture_id = asset_ref_of(data, "texture");
        if (!texture_id) return fail(e.uuid, texture_id.message());
        auto texture = std::dynamic_pointer_cast<const TextureAsset>(lookup(*texture_id));
        if (!texture) return fail(e.uuid, "its texture \"" + *texture_id + "\" is not a loaded cc.Texture2D");
        auto rect = ints_of(data, "rect", 4);
        if (!rect) return fail(e.uuid, rect.message());
        auto original = ints_of(data, "originalSize", 2);
        if (!original) return fail(e.uuid, original.message());
        const auto& r = *rect;
        // The rect is x, y, width, height, with no negative numbers after ints_of(). Touching the
        // edge is allowed: in a 128 × 64 texture, [100, 0, 28, 64] fits because 100 + 28 = 128,
        // while a width of 29 is refused.
        if (r[2] == 0 || r[3] == 0 || r[0] + r[2] > texture->image().width() || r[1] + r[3] > texture->image().height())
          return fail(e.uuid, "rect [" + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " + std::to_string(r[2]) +
                                  ", " + std::to_string(r[3]) + "] is not inside the " +
                                  size_text(texture->image().width(), texture->image().height()) + " texture");
        made[e.uuid] = std::make_shared<SpriteFrameAsset>(
            texture, SpriteFrameAsset::Rect{r[0], r[1], r[2], r[3]},
            glm::vec2(static_cast<float>((*original)[0]), static_cast<float>((*original)[1])));
      } else if (e.type == kSkeletonDataType) {
        // The reader gets a lookup that yields only textures: an unknown id and an asset of
        // another type both come back as null.
        auto skeleton = detail::read_skeleton_entry(e.name, data, [&](const std::string& id) {
          return std::dynamic_pointer_cast<const TextureAsset>(lookup(id));
        });
        if (!skeleton) {  // the entry's own reader names the asset
          cleanup();
          return skeleton.error();
        }
        // Damaged files: the scene runs without the character, and says so.
        if (!(*skeleton)->error().empty())
          notices_.push_back(b->error(e.uuid, (*skeleton)->error() + kSkeletonNotDrawn).message);
        made[e.uuid] = std::move(*skeleton);
      } else {
        // Only cc.Material is left here, as the other phase types have branches above.
        auto effect_id = asset_ref_of(data, "effect");
        if (!effect_id) return fail(e.uuid, effect_id.message());
        auto effect = std::dynamic_pointer_cast<const EffectAsset>(lookup(*effect_id));
        if (!effect) return fail(e.uuid, "its effect \"" + *effect_id + "\" is not a loaded cc.EffectAsset");
        // A material is its effect's values: without the effect there is nothing to stand in.
        if (!effect->effect()) return fail(e.uuid, "its effect " + effect->name() + " is damaged");
        // A material may pick its technique by name or by index; without the key it is the first
        // one.
        int technique = 0;
        if (data.has("technique")) {
          const Json& t = data.raw("technique");
          if (t.is_string()) {
            technique = effect->effect()->find_technique(t.get<std::string>());
            if (technique < 0) return fail(e.uuid, "technique \"" + t.get<std::string>() + "\" is not in " + effect->name());
          } else {
            std::int64_t index = 0;
            // The upper bound is the last valid index: an effect with two techniques accepts 0 and
            // 1.
            if (Status s = data.get_int("technique", 0, effect->effect()->technique_count() - 1, index); !s)
              return fail(e.uuid, s.message());
            technique = static_cast<int>(index);
          }
        }
        auto material = std::make_shared<render::Material>(effect->effect(), technique);
        auto defines = data.object("defines");
        if (!defines) return fail(e.uuid, defines.message());
        if (data.has("defines")) {
          for (const auto& [macro, on] : data.raw("defines").items()) {
            if (!on.is_boolean()) return fail(e.uuid, "define " + macro + ": expected true or false");
            if (auto s = material->set_macro(macro, on.get<bool>()); !s) return fail(e.uuid, s.message());
          }
        }
        auto props = data.object("props");
        if (!props) return fail(e.uuid, props.message());
        if (data.has("props")) {
          for (const auto& [prop, value] : data.raw("props").items()) {
            // Takes the result of whichever setter runs, so that the test after the branches can
            // put the property's name before the message.
            Status set;
            if (value.is_object()) {
              // An object can only be an asset reference, and in a property that reference must
              // lead to a texture.
              auto id = asset_ref_of(*props, prop);
              if (!id) return fail(e.uuid, id.message());
              auto texture = std::dynamic_pointer_cast<const TextureAsset>(lookup(*id));
              if (!texture) return fail(e.uuid, "property " + prop + ": \"" + *id + "\" is not a loaded cc.Texture2D");
              set = material->set_texture(prop, texture->handle());
            } else {
              std::vector<float> v;
              if (value.is_number()) v.push_back(value.get<float>());
              else if (value.is_array())
                for (const Json& x : value)
                  if (x.is_number()) v.push_back(x.get<float>());
              // The size comparison catches lists with other values among the numbers: [1, "x", 3]
              // collects two of three and is refused. An empty list and a plain string fail as
              // empty.
              if (v.empty() || (value.is_array() && v.size() != value.size()))
                return fail(e.uuid, "property " + prop + ": expected a number or a list of numbers");
              // The count of numbers alone picks the setter, so 0.5 and [0.5] both set a float.
              switch (v.size()) {
                case 1: set = material->set_float(prop, v[0]); break;
                case 2: set = material->set_vec2(prop, {v[0], v[1]}); break;
                case 3: set = material->set_vec3(prop, {v[0], v[1], v[2]}); break;
                case 4: set = material->set_vec4(prop, {v[0], v[1], v[2], v[3]}); break;
                default: return fail(e.uuid, "property " + prop + ": 1 to 4 numbers are supported");
              }
            }
            if (!set) return fail(e.uuid, "property " + prop + ": " + set.message());
          }
        }
        made[e.uuid] = std::make_shared<MaterialAsset>(e.name, std::move(material));
      }
    }
  }
  // From here on nothing can fail. The assets keep what they need, so the waiting parts can go,
  // and finished is set last.
  b->assets = std::move(made);
  b->entries.clear();
  b->effects.clear();
  b->effect_errors.clear();
  b->failed_natives.clear();
  b->images.clear();
  b->fonts.clear();
  b->texts.clear();
  b->finished = true;
  return {};
}

bool AssetLibrary::ready(std::string_view bundle) const {
  auto it = bundles_.find(bundle);
  return it != bundles_.end() && it->second->finished;
}

// Also answers for a bundle that is not finished, unlike find(); nullptr means that no such bundle
// was added.
const BundleConfig* AssetLibrary::config(std::string_view bundle) const {
  auto it = bundles_.find(bundle);
  return it == bundles_.end() ? nullptr : &it->second->config;
}

// Searches the finished bundles one after the other and returns the first match, or null.
std::shared_ptr<engine::Asset> AssetLibrary::find(std::string_view asset_id) const {
  for (const auto& [name, bundle] : bundles_) {
    if (!bundle->finished) continue;
    if (auto it = bundle->assets.find(asset_id); it != bundle->assets.end()) return it->second;
  }
  return nullptr;
}

// Tells only that a finished bundle registers the url. load_scene() can still fail on the scene's
// content.
bool AssetLibrary::has_scene(std::string_view url) const {
  for (const auto& [name, bundle] : bundles_)
    if (bundle->finished)
      for (const BundleScene& s : bundle->config.scenes)
        if (s.url == url) return true;
  return false;
}

// Builds a new scene from the stored JSON on each call. The first finished bundle that registers
// the url decides: if its scene cannot be built, the error is returned and no other bundle is
// tried.
Result<std::unique_ptr<engine::Scene>> AssetLibrary::load_scene(std::string_view url,
                                                                 const engine::ClassRegistry& classes) {
  for (const auto& [name, bundle] : bundles_) {
    if (!bundle->finished) continue;
    for (const BundleScene& s : bundle->config.scenes) {
      if (s.url != url) continue;
      // The configuration gives only a uuid, so the asset behind it may turn out to be of another
      // type; the cast finds that out.
      auto asset = std::dynamic_pointer_cast<SceneAsset>(find(s.uuid));
      if (!asset) return Error{"scene \"" + std::string(url) + "\": \"" + s.uuid + "\" is not a cc.SceneAsset"};
      auto scene = engine::scene_from_json(asset->json(), classes, this);
      if (!scene) return Error{"scene \"" + std::string(url) + "\": " + scene.message()};
      return std::move(*scene);
    }
  }
  return Error{"scene \"" + std::string(url) + "\": no loaded bundle registers it"};
}

// Finds the asset a reference names and checks its type; an empty expected_type accepts any. The
// messages name neither the asset nor the place, so the caller has to add them.
Result<std::shared_ptr<engine::Asset>> AssetLibrary::resolve(const engine::AssetRef& ref,
                                                             std::string_view expected_type) {
  auto asset = find(ref.text());
  if (!asset) return Error{"not in any loaded bundle"};
  if (!expected_type.empty() && asset->type() != expected_type) return Error{"is a " + std::string(asset->type())};
  return asset;
}

}  // namespace orvanta::loader
