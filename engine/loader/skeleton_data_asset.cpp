/*
 * Builds the skeleton asset from a pack entry in two stages, each with its own kind of failure.
 * read_skeleton_entry checks the shape of the entry and resolves its texture references; a fault
 * there is returned as an Error. make_skeleton_data_asset then parses the two texts, matches
 * textures to atlas pages and binds the skeleton to the atlas; a fault there still gives an asset,
 * one with an error text and no data. The textures have to be loaded first, or the lookup cannot
 * find them.
 */
#include "engine/loader/skeleton_data_asset.h"

#include "engine/loader/internal/skeleton_entry.h"
#include "engine/loader/uuid.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_json.h"

namespace orvanta::loader {

std::shared_ptr<SkeletonDataAsset> make_skeleton_data_asset(std::string name, const SkeletonTextFile& json,
                                                            const SkeletonTextFile& atlas,
                                                            const std::vector<SkeletonPageTexture>& textures) {
  // Moves name out through the captured reference, so it can serve only once; each use returns at
  // once.
  auto damaged = [&name](const std::string& file, const std::string& what) {
    return std::make_shared<SkeletonDataAsset>(std::move(name), file + ": " + what);
  };
  auto data = skeleton::read_skeleton_json(json.text);
  if (!data) return damaged(json.file, data.message());
  auto pages = skeleton::read_atlas(atlas.text);
  if (!pages) return damaged(atlas.file, pages.message());

  // Every page the atlas draws from needs its texture, of the size the atlas packed it at:
  // texture coordinates are fractions of that size.
  std::vector<std::shared_ptr<const TextureAsset>> page_textures;
  for (const skeleton::AtlasPage& page : pages->pages) {
    const SkeletonPageTexture* found = nullptr;
    // The search runs to the end, so when two entries carry the same page name the last one
    // counts. Entries that no atlas page names are ignored.
    for (const SkeletonPageTexture& t : textures)
      if (t.page == page.name) found = &t;
    if (!found || !found->texture) return damaged(atlas.file, "page '" + page.name + "': the pack gives it no texture");
    const ImageAsset& image = found->texture->image();
    const bool sized = page.width != 0 || page.height != 0;  // a page without regions may leave it out
    if (sized && (image.width() != page.width || image.height() != page.height))
      return damaged(atlas.file, "page '" + page.name + "': size " + std::to_string(page.width) + " × " +
                                     std::to_string(page.height) + ", but its texture is " +
                                     std::to_string(image.width()) + " × " + std::to_string(image.height()));
    // Added once per atlas page, in atlas order, so that a page index from the atlas mapping also
    // indexes this list.
    page_textures.push_back(found->texture);
  }
  // Binding writes into *data, so it has to come before the data is moved behind a pointer to
  // const.
  if (Status s = skeleton::bind_atlas(*data, *pages); !s) return damaged(atlas.file, s.message());
  return std::make_shared<SkeletonDataAsset>(
      std::move(name), std::make_shared<const skeleton::SkeletonData>(std::move(*data)), std::move(page_textures));
}

namespace detail {
namespace {

Result<SkeletonTextFile> text_file(const ObjectReader& data, std::string_view key) {
  auto file = data.object(key, true);
  if (!file) return Error{file.error()};
  SkeletonTextFile out;
  ORVANTA_LOADER_TRY(file->get("file", out.file, true));
  ORVANTA_LOADER_TRY(file->get("text", out.text, true));
  return out;
}

}  // namespace

Result<std::shared_ptr<SkeletonDataAsset>> read_skeleton_entry(std::string name, const ObjectReader& data,
                                                               const TextureLookup& texture) {
  auto json = text_file(data, "json");
  if (!json) return Error{json.error()};
  auto atlas = text_file(data, "atlas");
  if (!atlas) return Error{atlas.error()};
  if (!data.has("textures") || !data.raw("textures").is_array())
    return data.error("textures", "expected a list of {\"page\": image name, \"texture\": {\"__uuid__\": id}}");
  std::vector<SkeletonPageTexture> textures;
  const Json& list = data.raw("textures");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = data.path("textures") + "[" + std::to_string(i) + "]";
    if (!list[i].is_object()) return Error{where + ": expected an object"};
    const ObjectReader entry(list[i], where);
    SkeletonPageTexture page;
    ORVANTA_LOADER_TRY(entry.get("page", page.page, true));
    const Json* ref = entry.has("texture") ? &entry.raw("texture") : nullptr;
    // The order of these tests matters: contains comes before the const operator[], which must not
    // be used on an absent key, and is_string before get, which throws on another type. Extra keys
    // beside "__uuid__" are refused too.
    if (!ref || !ref->is_object() || ref->size() != 1 || !ref->contains("__uuid__") ||
        !(*ref)["__uuid__"].is_string() || !is_asset_id((*ref)["__uuid__"].get<std::string>()))
      return entry.error("texture", "expected {\"__uuid__\": asset id}, got " + (ref ? quote(*ref) : "nothing"));
    const std::string id = (*ref)["__uuid__"].get<std::string>();
    page.texture = texture(id);
    if (!page.texture) return entry.error("texture", "\"" + id + "\" is not a loaded cc.Texture2D");
    textures.push_back(std::move(page));
  }
  return make_skeleton_data_asset(std::move(name), *json, *atlas, textures);
}

}  // namespace detail
}  // namespace orvanta::loader
