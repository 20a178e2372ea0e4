// Reading the scene format (described in scene_format.h): first every node, component and value
// in document order, then the node and component references, which may point forward.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/internal/json_text.h"
#include "engine/core/node_path.h"
#include "engine/core/scene_format.h"
#include "engine/core/scene_json.h"

namespace orvanta::engine {

namespace {

using detail::describe_json;
using detail::Json;

// Builds a live Scene from JSON. load_scene() parses text and passes it to scene_from_json(),
// which runs a SceneReader made for that one call. read() checks the top-level keys, then
// read_node() recurses through the tree, creating nodes and components and setting plain fields at
// once, while reference fields are queued in pending_. resolve_references() works through that
// queue after the last node has been read. The first failure ends the read with an error that says
// where it happened, and the partly built scene is destroyed with the reader.
constexpr const char* kFormat = "orvanta.scene";
constexpr std::int64_t kVersion = 1;

// One reference as the document states it, resolved once every node exists.
struct RefTarget {
  // Location of the field, with "[i]" added for a list entry. It is kept because the JSON position
  // is no longer at hand when the reference is resolved and an error may have to name it.
  std::string where;
  // Stays true for a JSON null. Resolving such a target gives a null pointer without any lookup,
  // and that pointer still goes to the setter, so an explicit null replaces whatever the component
  // started with.
  bool null = true;
  std::string node_path;
  std::string component;  // class id, with "[k]" for a later one; empty for a node reference
};

// A reference field waiting for the tree to be complete. Both pointers are borrowed, so the
// component and its field description must stay valid from read_field() until resolve_references()
// has run.
struct PendingRef {
  Component* component;
  const FieldInfo* field;
  std::string where;
  std::vector<RefTarget> targets;  // one, or the entries of a node list
};

// Comparing the size first and then finding each key rules out extra keys as well as missing ones:
// {"__node__": "A", "x": 1} has two members and fails against the single key "__node__". Callers
// rely on a true result to index the const JSON with these keys and read strings, since operator[]
// on a const object requires the key to exist.
bool is_exact_ref_object(const Json& json, std::initializer_list<const char*> keys) {
  if (!json.is_object() || json.size() != keys.size()) return false;
  for (const char* key : keys) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return false;
  }
  return true;
}

class SceneReader {
 public:
  // The registry and the resolver are borrowed for the length of the read. A null resolver is
  // allowed; asset references are then parsed but not resolved.
  SceneReader(const ClassRegistry& classes, AssetResolver* assets) : classes_(classes), assets_(assets) {}

  Result<std::unique_ptr<Scene>> read(const Json& json) {
    // Until the name has been read, errors are built by hand with the prefix "scene", because
    // error() puts name_ in front.
    if (!json.is_object()) return Error{"scene: expected a scene object, got " + describe_json(json)};
    auto name = json.find("name");
    if (name == json.end()) return Error{"scene: missing \"name\""};
    if (!name->is_string()) return Error{"scene: \"name\": expected a string, got " + describe_json(*name)};
    name_ = name->get<std::string>();
    // Unknown keys are refused before the required ones are looked up, so a misspelt "node" is
    // reported as an unknown key and not as a missing "nodes".
    for (const auto& [key, value] : json.items())
      if (key != "format" && key != "version" && key != "name" && key != "nodes")
        return error("", "unknown key \"" + key + "\"");
    auto format = json.find("format");
    if (format == json.end()) return error("", "missing \"format\"");
    if (!format->is_string() || format->get<std::string>() != kFormat)
      return error("", std::string("\"format\": expected \"") + kFormat + "\", got " + describe_json(*format));
    auto version = json.find("version");
    if (version == json.end()) return error("", "missing \"version\"");
    // The integer test comes before the conversion, so 1.0 is refused although its value equals
    // the version.
    if (!version->is_number_integer() || version->get<std::int64_t>() != kVersion)
      return error("", "\"version\": expected " + std::to_string(kVersion) + ", got " + describe_json(*version));
    auto nodes = json.find("nodes");
    if (nodes == json.end()) return error("", "missing \"nodes\"");
    if (!nodes->is_array()) return error("", "\"nodes\": expected a list of nodes, got " + describe_json(*nodes));

    // The scene is created only after the whole header has passed, so read_node() can count on a
    // root to attach to.
    scene_ = std::make_unique<Scene>(name_);
    for (std::size_t i = 0; i < nodes->size(); ++i)
      if (Status s = read_node((*nodes)[i], scene_->root(), "nodes[" + std::to_string(i) + "]"); !s) return Error{s.error()};
    // Must follow the loop over all nodes: a reference in nodes[0] may name something below
    // nodes[5], which does not exist any earlier.
    if (Status s = resolve_references(); !s) return Error{s.error()};
    return std::move(scene_);
  }

 private:
  // An empty location is for errors about the document as a whole. With the name "Main", the
  // location "nodes[0]" gives "Main: nodes[0]: ..." and an empty one gives "Main: ..." with no
  // stray separator.
  Error error(const std::string& where, const std::string& what) const {
    return Error{name_ + ": " + (where.empty() ? "" : where + ": ") + what};
  }

  // The slot, such as "nodes[2]", locates errors raised before the node exists; from then on its
  // own path is used. The node is created before its keys are checked because that path comes from
  // it. Absent keys call no setter, so the node keeps the values create_child() gave it.
  Status read_node(const Json& json, Node& parent, const std::string& slot) {
    if (!json.is_object()) return error(slot, "expected a node object, got " + describe_json(json));
    std::string name;
    if (auto it = json.find("name"); it != json.end()) {
      if (!it->is_string()) return error(slot, "name: expected a string, got " + describe_json(*it));
      name = it->get<std::string>();
    }
    Node& node = parent.create_child(std::move(name));
    const std::string where = node.path();
    static constexpr const char* kKeys[] = {"name",  "layer", "active",     "position",
                                            "rotation", "scale", "components", "children"};
    // All keys are checked before any of them is applied. The lookups below ask only for names
    // they know and would pass over a misspelt key in silence.
    for (const auto& [key, value] : json.items()) {
      bool known = false;
      for (const char* k : kKeys) known = known || key == k;
      if (!known) return error(where, "unknown node key \"" + key + "\"");
    }
    if (auto it = json.find("layer"); it != json.end()) {
      // The range is that of std::uint32_t, 0 to 4294967295, so the cast below cannot change the
      // value. A layer of -1 is an error and does not turn into a mask with all bits set.
      Result<std::int64_t> layer = read_integer(*it, 0, std::numeric_limits<std::uint32_t>::max());
      if (!layer) return error(where, "layer: " + layer.message());
      node.set_layer(static_cast<std::uint32_t>(*layer));
    }
    if (auto it = json.find("active"); it != json.end()) {
      if (!it->is_boolean()) return error(where, "active: expected true or false, got " + describe_json(*it));
      node.set_active(it->get<bool>());
    }
    if (auto it = json.find("position"); it != json.end()) {
      Result<glm::vec3> v = read_vec3(*it);
      if (!v) return error(where, "position: " + v.message());
      node.set_position(*v);
    }
    if (auto it = json.find("rotation"); it != json.end()) {
      Result<float> v = read_float(*it);
      if (!v) return error(where, "rotation: " + v.message());
      node.set_rotation(*v);
    }
    if (auto it = json.find("scale"); it != json.end()) {
      Result<glm::vec3> v = read_vec3(*it);
      if (!v) return error(where, "scale: " + v.message());
      node.set_scale(*v);
    }
    if (auto it = json.find("components"); it != json.end()) {
      if (!it->is_array()) return error(where, "components: expected a list of components, got " + describe_json(*it));
      for (std::size_t i = 0; i < it->size(); ++i)
        if (Status s = read_component((*it)[i], node, where + ": components[" + std::to_string(i) + "]"); !s) return s;
    }
    // Children are attached to this node in list order, and each one is read with its whole
    // subtree before the next. The slot passed down starts with this node's path, so an error in
    // an unusable child still shows its parent.
    if (auto it = json.find("children"); it != json.end()) {
      if (!it->is_array()) return error(where, "children: expected a list of nodes, got " + describe_json(*it));
      for (std::size_t i = 0; i < it->size(); ++i)
        if (Status s = read_node((*it)[i], node, where + ": children[" + std::to_string(i) + "]"); !s) return s;
    }
    return {};
  }

  // Creates the component, attaches it to the node and then applies its keys in document order.
  // Fields that the document leaves out keep the values from create(), which is what lets the
  // writer omit defaults.
  Status read_component(const Json& json, Node& node, const std::string& slot) {
    if (!json.is_object()) return error(slot, "expected a component object, got " + describe_json(json));
    auto type = json.find("__type__");
    if (type == json.end()) return error(slot, "missing \"__type__\"");
    if (!type->is_string()) return error(slot, "\"__type__\": expected a string, got " + describe_json(*type));
    const std::string id = type->get<std::string>();
    const ClassInfo* info = classes_.find(id);
    if (!info) return error(node.path(), "unknown class id \"" + id + "\"");
    // Counted before add_component(), so the new component does not count itself: the first of its
    // class gets 0, the second 1. The number only serves error locations here, but
    // resolve_component() counts in the same way.
    std::size_t occurrence = 0;
    for (const Component* other : node.components())
      if (classes_.class_of(*other) == info) ++occurrence;
    Component& component = node.add_component(info->create());
    const std::string where = node.path() + ": " + format_path_segment(id, occurrence);
    for (const auto& [key, value] : json.items()) {
      if (key == "__type__") continue;
      // Handled ahead of the field lookup because it belongs to every component and not to a
      // class. A class that registered a field under this name could not have it set from a scene.
      if (key == "_enabled") {
        if (!value.is_boolean()) return error(where + "._enabled", "expected true or false, got " + describe_json(value));
        component.set_enabled(value.get<bool>());
        continue;
      }
      const FieldInfo* field = info->field(key);
      if (!field) return error(where, "unknown field \"" + key + "\"");
      if (Status s = read_field(value, *field, component, where + "." + key); !s) return s;
    }
    return {};
  }

  // Converts the JSON to the type the field calls for and hands it to the field's setter.
  // Reference types leave the switch by returning, because their value is not known yet; the other
  // cases break and reach the setter at the end. The readers of plain values report errors without
  // a place, so each case adds it.
  Status read_field(const Json& json, const FieldInfo& field, Component& component, const std::string& where) {
    FieldValue value;
    switch (field.type) {
      case FieldType::Bool:
        if (!json.is_boolean()) return error(where, "expected true or false, got " + describe_json(json));
        value = json.get<bool>();
        break;
      case FieldType::Int:
      case FieldType::Enum: {
        // The limits come from the field description, so a value that does not fit is refused
        // before the setter sees it. Enums take the same path as integers and are stored as
        // numbers, not names.
        Result<std::int64_t> v = read_integer(json, field.min_int, field.max_int);
        if (!v) return error(where, v.message());
        value = *v;
        break;
      }
      case FieldType::Float: {
        Result<float> v = read_float(json);
        if (!v) return error(where, v.message());
        value = *v;
        break;
      }
      case FieldType::String:
        if (!json.is_string()) return error(where, "expected a string, got " + describe_json(json));
        value = json.get<std::string>();
        break;
      case FieldType::Color: {
        Result<Color> v = read_color(json);
        if (!v) return error(where, v.message());
        value = *v;
        break;
      }
      case FieldType::Vec2: {
        Result<std::vector<float>> v = read_numbers(json, 2, "expected [x, y]");
        if (!v) return error(where, v.message());
        value = glm::vec2((*v)[0], (*v)[1]);
        break;
      }
      case FieldType::Vec3: {
        Result<glm::vec3> v = read_vec3(json);
        if (!v) return error(where, v.message());
        value = *v;
        break;
      }
      case FieldType::Size: {
        Result<std::vector<float>> v = read_numbers(json, 2, "expected [width, height]");
        if (!v) return error(where, v.message());
        value = Size{(*v)[0], (*v)[1]};
        break;
      }
      case FieldType::Vec2List: {
        if (!json.is_array()) return error(where, "expected a list of [x, y], got " + describe_json(json));
        std::vector<glm::vec2> points;
        for (std::size_t i = 0; i < json.size(); ++i) {
          Result<std::vector<float>> v = read_numbers(json[i], 2, "expected [x, y]");
          if (!v) return error(where + "[" + std::to_string(i) + "]", v.message());
          points.emplace_back((*v)[0], (*v)[1]);
        }
        value = std::move(points);
        break;
      }
      case FieldType::StringList: {
        if (!json.is_array()) return error(where, "expected a list of strings, got " + describe_json(json));
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < json.size(); ++i) {
          if (!json[i].is_string())
            return error(where + "[" + std::to_string(i) + "]", "expected a string, got " + describe_json(json[i]));
          texts.push_back(json[i].get<std::string>());
        }
        value = std::move(texts);
        break;
      }
      case FieldType::AssetRef: {
        Result<AssetRef> v = read_asset(json, field);
        if (!v) return error(where, v.message());
        value = std::move(*v);
        break;
      }
      // Only the form of the reference is checked now; whether the target exists is decided later.
      // The error is passed on unchanged because read_target() has already put the location in it.
      case FieldType::NodeRef:
      case FieldType::ComponentRef: {
        Result<RefTarget> target = read_target(json, field.type == FieldType::ComponentRef, where);
        if (!target) return Error{target.error()};
        pending_.push_back({&component, &field, where, {std::move(*target)}});
        return {};
      }
      case FieldType::NodeRefList: {
        if (!json.is_array()) return error(where, "expected a list of node references, got " + describe_json(json));
        // Queued even when the list is empty, so the setter still receives an empty list and
        // replaces any entries the component started with.
        PendingRef pending{&component, &field, where, {}};
        for (std::size_t i = 0; i < json.size(); ++i) {
          Result<RefTarget> target = read_target(json[i], false, where + "[" + std::to_string(i) + "]");
          if (!target) return Error{target.error()};
          pending.targets.push_back(std::move(*target));
        }
        pending_.push_back(std::move(pending));
        return {};
      }
    }
    // The setter can refuse a value that had the right JSON type, so its status has to be checked
    // too.
    if (Status s = field.set(component, value); !s) return error(where, s.message());
    return {};
  }

  // --- plain values; errors without location, the caller adds it ---

  static Result<std::int64_t> read_integer(const Json& json, std::int64_t min, std::int64_t max) {
    if (!json.is_number_integer()) return Error{"expected an integer, got " + describe_json(json)};
    // JSON integers above the signed maximum are held as unsigned, and converting them would wrap.
    // 18446744073709551615 would become -1 and pass for a field that allows -1, so such values are
    // refused before the conversion.
    if (json.is_number_unsigned() &&
        json.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return Error{"expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                   describe_json(json)};
    const std::int64_t v = json.get<std::int64_t>();
    if (Status s = check_integer(v, min, max, {}); !s) return Error{s.error()};
    return v;
  }

  static Result<float> read_float(const Json& json) {
    if (!json.is_number()) return Error{"expected a number, got " + describe_json(json)};
    // JSON numbers are read as double, and narrowing can overflow: 1e39 is a valid double but
    // becomes infinity as a float, which the next line refuses. Whole numbers such as 2 are
    // accepted, and digits beyond float precision are rounded without an error.
    const float v = static_cast<float>(json.get<double>());
    if (!std::isfinite(v)) return Error{"expected a number within the float range, got " + describe_json(json)};
    return v;
  }

  static Result<std::vector<float>> read_numbers(const Json& json, std::size_t count, const char* expected) {
    // Describes the whole value and not the element that failed, so [1, "a"] is reported against
    // the expected form, for example "expected [x, y]". Success guarantees exactly count finite
    // floats, which is why callers index the result unchecked.
    auto fail = [&] { return Error{std::string(expected) + ", got " + describe_json(json)}; };
    if (!json.is_array() || json.size() != count) return fail();
    std::vector<float> out;
    for (const Json& element : json) {
      Result<float> v = read_float(element);
      if (!v) return fail();
      out.push_back(*v);
    }
    return out;
  }

  static Result<glm::vec3> read_vec3(const Json& json) {
    Result<std::vector<float>> v = read_numbers(json, 3, "expected [x, y, z]");
    if (!v) return Error{v.error()};
    return glm::vec3((*v)[0], (*v)[1], (*v)[2]);
  }

  static Result<Color> read_color(const Json& json) {
    auto fail = [&] {
      return Error{"expected a colour [r, g, b, a] of integers 0 to 255, got " + describe_json(json)};
    };
    if (!json.is_array() || json.size() != 4) return fail();
    std::uint8_t channels[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const Json& c = json[i];
      // The integer test runs first, so 1.0 is refused and not rounded. Unsigned values too large
      // for the signed type convert to negative ones and fail the lower bound. What remains is 0
      // to 255, which the cast below keeps exactly.
      if (!c.is_number_integer() || c.get<std::int64_t>() < 0 || c.get<std::int64_t>() > 255) return fail();
      channels[i] = static_cast<std::uint8_t>(c.get<std::int64_t>());
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
  }

  Result<AssetRef> read_asset(const Json& json, const FieldInfo& field) {
    if (json.is_null()) return AssetRef{};
    // An empty uuid is refused, which leaves null as the one way to write "no asset". The check
    // also comes before the lookups of the key below.
    if (!is_exact_ref_object(json, {"__uuid__"}) || json["__uuid__"].get<std::string>().empty())
      return Error{"expected an asset reference {\"__uuid__\": uuid} or null, got " + describe_json(json)};
    AssetRef ref = parse_asset_ref(json["__uuid__"].get<std::string>());
    // With a resolver, an asset that cannot be resolved fails the whole read. Without one, the
    // reference keeps its parsed id and no asset is attached.
    if (assets_) {
      Result<std::shared_ptr<Asset>> asset = assets_->resolve(ref, field.target_type);
      if (!asset) return Error{"asset \"" + ref.text() + "\": " + asset.message()};
      ref.asset = std::move(*asset);
    }
    return ref;
  }

  Result<RefTarget> read_target(const Json& json, bool component, const std::string& where) {
    RefTarget target;
    target.where = where;
    if (json.is_null()) return target;
    if (component) {
      if (!is_exact_ref_object(json, {"__node__", "__component__"}))
        return error(where, "expected a component reference {\"__node__\": path, \"__component__\": class id} "
                            "or null, got " + describe_json(json));
    } else if (!is_exact_ref_object(json, {"__node__"})) {
      return error(where, "expected a node reference {\"__node__\": path} or null, got " + describe_json(json));
    }
    target.null = false;
    target.node_path = json["__node__"].get<std::string>();
    // The parsed path is thrown away; parsing here only reports bad syntax early. resolve_node()
    // later looks up the text itself.
    if (Result<std::vector<PathSegment>> p = parse_node_path(target.node_path); !p) return error(where, p.message());
    if (component) {
      target.component = json["__component__"].get<std::string>();
      // resolve_component() parses this text again and dereferences the result without a check, so
      // it depends on this test having passed.
      if (Result<PathSegment> s = parse_path_segment(target.component); !s) return error(where, s.message());
    }
    return target;
  }

  // --- references, once the whole tree exists ---

  Result<Node*> resolve_node(const RefTarget& target) const {
    if (target.null) return static_cast<Node*>(nullptr);
    Node* node = scene_->find(target.node_path);
    if (!node) return error(target.where, "no node at \"" + target.node_path + "\"");
    return node;
  }

  Result<Component*> resolve_component(const RefTarget& target) const {
    if (target.null) return static_cast<Component*>(nullptr);
    Result<Node*> node = resolve_node(target);
    if (!node) return Error{node.error()};
    const PathSegment wanted = *parse_path_segment(target.component);
    // Counts the components of the wanted class met so far. The increment sits last in the
    // condition, so other classes do not advance it. For occurrence 1, the first match compares 0
    // with 1 and moves on, and the second compares 1 with 1 and is returned.
    std::size_t seen = 0;
    for (Component* c : (*node)->components()) {
      const ClassInfo* info = classes_.class_of(*c);
      if (info && info->id == wanted.name && seen++ == wanted.occurrence) return c;
    }
    return error(target.where, "no " + target.component + " on \"" + target.node_path + "\"");
  }

  // Sets the queued fields in document order. A single reference always has exactly one target, as
  // read_field() queued it, so targets[0] exists.
  Status resolve_references() {
    for (const PendingRef& p : pending_) {
      FieldValue value;
      if (p.field->type == FieldType::NodeRef) {
        Result<Node*> node = resolve_node(p.targets[0]);
        if (!node) return Error{node.error()};
        value = *node;
      } else if (p.field->type == FieldType::ComponentRef) {
        Result<Component*> component = resolve_component(p.targets[0]);
        if (!component) return Error{component.error()};
        value = *component;
      } else {
        // Null entries stay in the list as null pointers, so the positions match those in the
        // document.
        std::vector<Node*> nodes;
        for (const RefTarget& t : p.targets) {
          Result<Node*> node = resolve_node(t);
          if (!node) return Error{node.error()};
          nodes.push_back(*node);
        }
        value = std::move(nodes);
      }
      // The lookups above do not compare the component found with the class the field expects, so
      // a mismatch can only be refused by the setter.
      if (Status s = p.field->set(*p.component, value); !s) return error(p.where, s.message());
    }
    return {};
  }

  const ClassRegistry& classes_;
  AssetResolver* assets_;
  std::string name_ = "scene";
  // Null until read() has accepted the header, and null again once the finished scene has been
  // moved out to the caller.
  std::unique_ptr<Scene> scene_;
  std::vector<PendingRef> pending_;
};

}  // namespace

Result<std::unique_ptr<Scene>> scene_from_json(const nlohmann::ordered_json& json, const ClassRegistry& classes,
                                               AssetResolver* assets) {
  return SceneReader(classes, assets).read(json);
}

// Text that does not parse has no scene name to report, so the error carries the plain prefix
// "scene".
Result<std::unique_ptr<Scene>> load_scene(std::string_view text, const ClassRegistry& classes, AssetResolver* assets) {
  Result<Json> json = detail::parse_json(text);
  if (!json) return Error{"scene: " + json.message()};
  return scene_from_json(*json, classes, assets);
}

}  // namespace orvanta::engine
