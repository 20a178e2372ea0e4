// Fuzz target: documents nested deeper than any reader should follow, fed to every reader of
// JSON from outside: the scene format (as nested values and as a chain of child nodes), project
// settings, bundle configurations, pack files, the page's command channel and the probe's
// shadow-mesh requests. Input: a description of one document (`Shape` below), which may nest a
// few levels or a hundred thousand.
// Properties: nothing overflows the stack; the engine's readers refuse a document nested past
// engine::detail::kMaxJsonDepth with their "nested deeper than 512 levels" message; a scene
// within the limit that loads saves and loads back.
#include <string>

#include "engine/core/internal/json_text.h"
#include "engine/core/scene_format.h"
#include "engine/loader/asset_library.h"
#include "engine/loader/bundle_config.h"
#include "engine/loader/settings.h"
#include "engine/ui/ui_classes.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/probe_call.h"
#include "fuzz/quiet_shell.h"
#include "shell/src/page_wire.h"
#include "shell/src/permissions.h"
#include "shell/src/request.h"

using namespace orvanta;

namespace {

constexpr std::size_t kLimit = engine::detail::kMaxJsonDepth;

// The input read as: byte 0 the reader, bytes 1-2 the depth (below 2048; bit 15 multiplies it by
// 64, up to some 131,000 levels), byte 3 what is nested, the rest the innermost text.
struct Shape {
  int reader = 0;
  std::size_t depth = 0;
  bool objects = false, mixed = false, unclosed = false;
  std::string core = "0";
};

Shape shape_of(const std::uint8_t* data, std::size_t size) {
  Shape s;
  if (size < 4) return s;
  s.reader = data[0] % 6;
  const unsigned raw = data[1] | (data[2] << 8);
  s.depth = (raw & 0x7fff) % 2048;
  if (raw & 0x8000) s.depth *= 64;
  s.objects = data[3] & 1;
  s.mixed = data[3] & 2;
  s.unclosed = data[3] & 4;
  if (size > 4) s.core.assign(reinterpret_cast<const char*>(data + 4), size - 4);
  return s;
}

// `depth` lists or objects around `core`.
std::string nest(const Shape& s, std::size_t depth) {
  std::string open, close;
  open.reserve(depth * 6);
  close.reserve(depth);
  for (std::size_t i = 0; i < depth; ++i) {
    const bool object = s.mixed ? (i % 3 == 1) : s.objects;
    open += object ? "{\"a\":" : "[";
    close += object ? '}' : ']';
  }
  if (s.unclosed) close.resize(close.size() / 2);
  return open + s.core + std::string(close.rbegin(), close.rend());
}

// A scene whose one root node holds a chain of `levels` children (two JSON levels each).
std::string child_chain(std::size_t levels) {
  std::string open, close;
  for (std::size_t i = 0; i < levels; ++i) {
    open += "{\"name\": \"n\", \"children\": [";
    close += "]}";
  }
  return R"({"format": "orvanta.scene", "version": 1, "name": "deep", "nodes": [)" + open +
         R"({"name": "leaf"})" + close + "]}";
}

void expect_refused(bool refused, const std::string& message, std::string_view reader) {
  fuzz::check(refused && message.find("nested deeper than 512 levels") != std::string::npos,
              "a document nested past the limit is refused as such", std::string(reader) + ": " + message);
}


}  // namespace

ORVANTA_FUZZ_TARGET {
  const Shape s = shape_of(data, size);
  const std::string doc = nest(s, s.depth);
  // Past the limit as the readers count it (an unclosed document is just as deep where it opens).
  const bool too_deep = s.depth > kLimit;

  switch (s.reader) {
    case 0: {  // the scene format's JSON, and a scene holding the document as a field's value
      const auto parsed = engine::detail::parse_json(doc);
      if (too_deep) expect_refused(!parsed, parsed.ok() ? "" : parsed.message(), "parse_json");
      static engine::ClassRegistry classes;
      static const bool registered = (engine::register_ui_classes(classes), true);
      (void)registered;
      const std::string scene = R"({"format": "orvanta.scene", "version": 1, "name": "deep", "nodes": [)"
                                R"({"components": [{"__type__": "cc.UITransform", "_contentSize": )" + doc + "}]}]}";
      const auto loaded = engine::load_scene(scene, classes, nullptr);
      if (too_deep) expect_refused(!loaded, loaded.ok() ? "" : loaded.message(), "load_scene");
      break;
    }
    case 1: {  // a chain of child nodes: half as many nodes as levels
      static const engine::ClassRegistry none;
      const std::size_t levels = s.depth / 2;
      const auto loaded = engine::load_scene(child_chain(levels), none, nullptr);
      // The top object and its node list, two levels per node of the chain, the leaf's object.
      if (2 + 2 * levels + 1 > kLimit) {
        expect_refused(!loaded, loaded.ok() ? "" : loaded.message(), "load_scene (child chain)");
      } else {
        if (!loaded) fuzz::fail("a scene of a chain of nodes within the limit loads", loaded.message());
        const auto saved = engine::save_scene(**loaded, none);
        if (!saved) fuzz::fail("a scene within the limit saves", saved.message());
        const auto again = engine::load_scene(*saved, none, nullptr);
        if (!again) fuzz::fail("a scene within the limit loads back", again.message());
      }
      break;
    }
    case 2: {  // project settings and bundle configurations, the document as a member's value
      const auto settings = loader::parse_settings(R"({"screen": )" + doc + "}");
      if (too_deep) expect_refused(!settings, settings.ok() ? "" : settings.message(), "parse_settings");
      const auto config = loader::parse_bundle_config(R"({"name": "main", "paths": )" + doc + "}", "main");
      if (too_deep) expect_refused(!config, config.ok() ? "" : config.message(), "parse_bundle_config");
      break;
    }
    case 3: {  // a pack file
      loader::AssetLibrary library(nullptr);
      const auto added = library.add_bundle("main", R"({"format": "orvanta.bundle", "version": 1, "name": "main",
          "deps": [], "pack": "import/07/07c50ca06.json", "uuids": [], "paths": {}, "scenes": {}, "native": []})");
      if (!added) fuzz::fail("the fixed configuration reads", added.message());
      const Status pack = library.add_pack("main", R"({"format": "orvanta.pack", "version": 1, "bundle": "main",
          "assets": )" + doc + "}");
      if (too_deep) expect_refused(!pack, pack.ok() ? "" : pack.message(), "add_pack");
      break;
    }
    case 4: {  // the page's command channel: the document as a command's arguments and as a payload
      static const PermissionGrant grant = [] {
        auto g = resolve_capability(embedded_capability());
        if (!g) fuzz::fail("the embedded capability resolves", g.message());
        return *g;
      }();
      fuzz::QuietShell shell;
      for (const std::string& message : {R"({"command": "event:emit", "args": {"event": "e", "payload": )" + doc + "}}",
                                         R"({"command": "path:join", "args": )" + doc + "}"}) {
        (void)answer_page_message(grant, shell.services, shell.main, kAppOrigin, true, message);
      }
      break;
    }
    default: {  // the probe's shadow-mesh request
      (void)fuzz::call_probe({"shadow-mesh"}, R"({"light": [0, 0], "radius": 10, "obstacles": )" + doc + "}");
      break;
    }
  }
  return 0;
}
