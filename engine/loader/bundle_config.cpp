/*
 * Turns the text of config.json into a BundleConfig, or into an error for the first mistake met.
 * The header keys are read first, then the uuids, which are gathered into a set; paths, scenes and
 * native files come after because each uuid they name is looked up in that set. The kind of a
 * native file is worked out from its path, not read from the JSON.
 */
#include "engine/loader/bundle_config.h"

#include <algorithm>
#include <set>

#include "engine/loader/internal/json_read.h"
#include "engine/loader/uuid.h"

namespace orvanta::loader {
namespace {

using detail::Json;
using detail::ObjectReader;

// Accepts a relative path whose parts, split at '/', are all non-empty and neither "." nor "..".
// Backslashes are refused outright, so '/' is the one separator to consider.
bool safe_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The "<=" gives a trailing slash its own turn: for "a/" start becomes 2, equal to the size, the
  // part is empty and the path is refused. For "a" start also becomes 2, past the size of 1, and
  // the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// "native/b1/b1c59c78-.../smilesans_mini.ttf" or "native/27/27ca57f5-....png" for this uuid.
Result<NativeKind> native_kind_of(std::string_view file, std::string_view uuid) {
  const std::string folder = "native/" + std::string(uuid.substr(0, 2)) + "/" + std::string(uuid);
  // rfind() with position 0 tests for a prefix without searching the rest of the text.
  if (!safe_relative_path(file) || file.rfind(folder, 0) != 0)
    return Error{"expected a file under \"" + folder + "\", got \"" + std::string(file) + "\""};
  // The prefix alone would also match a longer name that merely begins with the uuid, so what
  // follows must start with '.' or '/'. The rest is ".png" in the flat form and
  // "/smilesans_mini.ttf" in the nested one; a further '/' is refused in both.
  const std::string_view rest = file.substr(folder.size());
  const bool flat = !rest.empty() && rest.front() == '.' && rest.find('/') == std::string_view::npos;
  const bool nested = rest.size() > 1 && rest.front() == '/' && rest.find('/', 1) == std::string_view::npos;
  if (!flat && !nested) return Error{"expected \"" + folder + ".<ext>\" or \"" + folder + "/<name>.<ext>\""};
  // A nested name without a dot gets an empty extension and ends in the unknown kind error. The
  // comparison is case-sensitive, so "PNG" is unknown too.
  const std::size_t dot = file.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
  if (ext == "png") return NativeKind::Image;
  if (ext == "ttf") return NativeKind::Font;
  if (ext == "tmx") return NativeKind::Text;
  return Error{"\"" + std::string(file) + "\": unknown native file kind (png, ttf or tmx)"};
}

}  // namespace

std::string_view native_kind_name(NativeKind kind) {
  switch (kind) {
    case NativeKind::Image: return "image";
    case NativeKind::Font: return "font";
    case NativeKind::Text: return "text";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

bool BundleConfig::holds(std::string_view asset_id) const {
  return std::find(uuids.begin(), uuids.end(), asset_id) != uuids.end();
}

Result<BundleConfig> parse_bundle_config(std::string_view text, std::string_view expected_name) {
  const std::string what = "bundle " + std::string(expected_name) + ": config.json";
  auto json = detail::parse_document(text, what);
  if (!json) return Error{json.error()};
  if (!json->is_object()) return Error{what + ": expected an object, got " + detail::quote(*json)};
  const ObjectReader top(*json, what, true);

  BundleConfig out;
  std::string format;
  std::int64_t version = 0;
  // The format comes first, so a JSON object of some other sort is reported as that and not as a
  // list of missing keys.
  ORVANTA_LOADER_TRY(top.get("format", format, true));
  if (format != "orvanta.bundle") return top.error("format", "expected \"orvanta.bundle\", got \"" + format + "\"");
  // The range is wider than the one supported version so that 2 gets the clearer "not supported"
  // message; 1001 gets the range message.
  ORVANTA_LOADER_TRY(top.get_int("version", 0, 1000, version, true));
  if (version != 1) return top.error("version", "version " + std::to_string(version) + " is not supported (only 1)");
  ORVANTA_LOADER_TRY(top.get("name", out.name, true));
  if (out.name != expected_name) return top.error("name", "expected \"" + std::string(expected_name) + "\", got \"" + out.name + "\"");
  ORVANTA_LOADER_TRY(top.get_strings("deps", out.deps));
  ORVANTA_LOADER_TRY(top.get("pack", out.pack, true));
  {
    // import/<first two>/<id>.json
    const std::string& p = out.pack;
    // The length is tested first because the later terms index up to p[9] and take a substring
    // from 10. "import/" (7), two characters, '/' and ".json" (5) make 15, so more than 17 leaves
    // a pack id of at least three characters. In "import/0f/0fef9909a.json" the characters at 7
    // and at 10 are both "0f".
    const bool shape = p.size() > 17 && p.rfind("import/", 0) == 0 && p[9] == '/' && p.ends_with(".json") &&
                       p.substr(10, 2) == p.substr(7, 2) && p.find('/', 10) == std::string::npos &&
                       safe_relative_path(p);
    if (!shape) return top.error("pack", "expected \"import/<first two characters>/<pack id>.json\", got \"" + p + "\"");
  }

  ORVANTA_LOADER_TRY(top.get_strings("uuids", out.uuids, true));
  // Serves both to find duplicates here and to answer known() for the sections below.
  std::set<std::string> ids;
  for (const auto& id : out.uuids) {
    if (!is_asset_id(id)) return top.error("uuids", "\"" + id + "\" is not an asset id");
    if (!ids.insert(id).second) return top.error("uuids", "\"" + id + "\" is listed twice");
  }
  auto known = [&](const std::string& id) { return ids.count(id) != 0; };

  auto paths = top.object("paths");
  if (!paths) return Error{paths.error()};
  // An optional object that is absent still gives a usable reader, so presence is tested
  // separately before raw() is asked for the entries.
  if (top.has("paths")) {
    for (const auto& [path, entry] : top.raw("paths").items()) {
      const ObjectReader e(entry, paths->path(path));
      if (!entry.is_object()) return paths->error(path, "expected {\"uuid\": ..., \"type\": ...}");
      BundlePath p{path, {}, {}};
      ORVANTA_LOADER_TRY(e.get("uuid", p.uuid, true));
      ORVANTA_LOADER_TRY(e.get("type", p.type, true));
      if (!known(p.uuid)) return e.error("uuid", "\"" + p.uuid + "\" is not one of the bundle's uuids");
      out.paths.push_back(std::move(p));
    }
  }
  auto scenes = top.object("scenes");
  if (!scenes) return Error{scenes.error()};
  if (top.has("scenes")) {
    for (const auto& [url, uuid] : top.raw("scenes").items()) {
      // The type is tested before get<std::string>(), which throws on any other JSON type.
      if (!uuid.is_string()) return scenes->error(url, "expected a uuid, got " + detail::quote(uuid));
      if (!known(uuid.get<std::string>()))
        return scenes->error(url, "\"" + uuid.get<std::string>() + "\" is not one of the bundle's uuids");
      out.scenes.push_back({url, uuid.get<std::string>()});
    }
  }
  if (top.has("native")) {
    const Json& list = top.raw("native");
    if (!list.is_array()) return top.error("native", "expected a list, got " + detail::quote(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = top.path("native") + "[" + std::to_string(i) + "]";
      if (!list[i].is_object()) return Error{where + ": expected {\"uuid\": ..., \"file\": ...}"};
      const ObjectReader e(list[i], where);
      NativeFile f;
      ORVANTA_LOADER_TRY(e.get("uuid", f.uuid, true));
      ORVANTA_LOADER_TRY(e.get("file", f.file, true));
      // Being listed is not enough here: the id must also pass is_uuid(), the stricter form that
      // the folder name is built from.
      if (!is_uuid(f.uuid) || !known(f.uuid)) return e.error("uuid", "\"" + f.uuid + "\" is not one of the bundle's uuids");
      auto kind = native_kind_of(f.file, f.uuid);
      // native_kind_of() does not know its place in the document; e.error() puts "native[i].file"
      // in front of its message.
      if (!kind) return e.error("file", kind.message());
      f.kind = *kind;
      out.natives.push_back(std::move(f));
    }
  }
  return out;
}

}  // namespace orvanta::loader
