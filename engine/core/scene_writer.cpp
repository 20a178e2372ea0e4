// Writing the scene format (described in scene_format.h): only what differs from the defaults,
// fields in declaration order, laid out by format_json().
#include <cmath>
#include <string>

#include "engine/core/internal/json_text.h"
#include "engine/core/node_path.h"
#include "engine/core/scene_format.h"
#include "engine/core/scene_json.h"

namespace orvanta::engine {

namespace {

using detail::float_to_json;
using detail::Json;

// Walks a scene and builds JSON that leaves out default values. save_scene() gets the JSON from
// scene_to_json(), which runs a SceneWriter, and then formats it as text. write() calls
// node_json() for each child of the root; that function recurses into children and calls
// component_json(), which sends each changed field through value_json(). Nodes and components
// being destroyed are skipped, and a reference to one is an error, not a null. The first error
// stops the walk.
class SceneWriter {
 public:
  SceneWriter(const Scene& scene, const ClassRegistry& classes) : scene_(scene), classes_(classes) {}

  // The root itself is not written, only its children, since the reader starts from a new scene
  // that has its own root. The output is assigned after every node has succeeded, so on an error
  // the caller's JSON is unchanged.
  Status write(Json& out) {
    Json nodes = Json::array();
    for (const Node* node : scene_.root().children()) {
      if (node->destroying()) continue;
      Result<Json> json = node_json(*node);
      if (!json) return Error{json.error()};
      nodes.push_back(std::move(*json));
    }
    out = Json::object();
    // These two values must equal kFormat and kVersion in the reader, which refuses a document
    // with anything else.
    out["format"] = "orvanta.scene";
    out["version"] = 1;
    out["name"] = scene_.name();
    out["nodes"] = std::move(nodes);
    return {};
  }

 private:
  Error error(const std::string& where, const std::string& what) const {
    return Error{scene_.name() + ": " + where + ": " + what};
  }

  // JSON has no way to write NaN or infinity, so they are errors here. The result is an array even
  // for one value; callers that need a bare number take element 0.
  Result<Json> floats(std::initializer_list<float> values, const std::string& where) const {
    Json out = Json::array();
    for (float v : values) {
      if (!std::isfinite(v)) return error(where, "not a finite number");
      out.push_back(float_to_json(v));
    }
    return out;
  }

  // Keys appear in the order they are added here, because the JSON type keeps insertion order.
  // Each omitted key stands for the value a newly created node has, so a changed default must be
  // matched in these conditions.
  Result<Json> node_json(const Node& node) {
    const std::string where = node.path();
    Json out = Json::object();
    if (!node.name().empty()) out["name"] = node.name();
    if (node.layer() != layers::DEFAULT) out["layer"] = node.layer();
    if (!node.active()) out["active"] = false;
    const glm::vec3& p = node.position();
    // The comparison is with exactly zero, so a tiny offset is still written. NaN is unequal to
    // everything, so it gets past this test and is reported by floats().
    if (p != glm::vec3(0.0f)) {
      Result<Json> j = floats({p.x, p.y, p.z}, where + ": position");
      if (!j) return j;
      out["position"] = std::move(*j);
    }
    if (node.rotation() != 0.0f) {
      Result<Json> j = floats({node.rotation()}, where + ": rotation");
      if (!j) return j;
      out["rotation"] = std::move((*j)[0]);
    }
    const glm::vec3& s = node.scale();
    // The neutral scale is 1, not 0: a scale of (1, 1, 1) is left out, while (0, 0, 0) is written.
    if (s != glm::vec3(1.0f)) {
      Result<Json> j = floats({s.x, s.y, s.z}, where + ": scale");
      if (!j) return j;
      out["scale"] = std::move(*j);
    }
    Json components = Json::array();
    for (const Component* component : node.components()) {
      if (component->destroying()) continue;
      Result<Json> j = component_json(*component, where);
      if (!j) return j;
      components.push_back(std::move(*j));
    }
    if (!components.empty()) out["components"] = std::move(components);
    Json children = Json::array();
    for (const Node* child : node.children()) {
      if (child->destroying()) continue;
      Result<Json> j = node_json(*child);
      if (!j) return j;
      children.push_back(std::move(*j));
    }
    if (!children.empty()) out["children"] = std::move(children);
    return out;
  }

  // Fails for a class the registry does not know, since there would be no id to write and no
  // fields to list. The C++ type name in the message is the only hint left to identify it.
  Result<Json> component_json(const Component& component, const std::string& node_where) {
    const ClassInfo* info = classes_.class_of(component);
    if (!info)
      return error(node_where, "component of an unregistered class (" + std::string(typeid(component).name()) + ")");
    const std::string where = node_where + ": " + format_path_segment(info->id, occurrence(component, *info));
    Json out = Json::object();
    out["__type__"] = info->id;
    if (!component.enabled()) out["_enabled"] = false;
    for (const FieldInfo& field : info->fields) {
      const FieldValue value = field.get(component);
      // Relies on the reader creating the component with the same defaults, because a skipped
      // field is not mentioned in the output at all.
      if (field.is_default(value)) continue;
      Result<Json> j = value_json(value, field, where + "." + field.name);
      if (!j) return j;
      out[field.name] = std::move(*j);
    }
    return out;
  }

  std::size_t occurrence(const Component& component, const ClassInfo& info) const {
    std::size_t count = 0;
    for (const Component* other : component.node().components()) {
      if (other == &component) break;
      if (classes_.class_of(*other) == &info) ++count;
    }
    return count;
  }

  // The stored alternative must match the field's type, or std::get throws. Integers and enums
  // both travel as 64-bit integers, so an enum is written as its number.
  Result<Json> value_json(const FieldValue& value, const FieldInfo& field, const std::string& where) {
    switch (field.type) {
      case FieldType::Bool: return Json(std::get<bool>(value));
      case FieldType::Int:
      case FieldType::Enum: return Json(std::get<std::int64_t>(value));
      case FieldType::Float: {
        Result<Json> j = floats({std::get<float>(value)}, where);
        if (!j) return j;
        // Takes the number out of the one-element array, so 0.5 is written as 0.5 and not as
        // [0.5].
        return std::move((*j)[0]);
      }
      case FieldType::String: return Json(std::get<std::string>(value));
      case FieldType::Color: {
        const Color& c = std::get<Color>(value);
        return Json::array({c.r, c.g, c.b, c.a});
      }
      case FieldType::Vec2: {
        const glm::vec2& v = std::get<glm::vec2>(value);
        return floats({v.x, v.y}, where);
      }
      case FieldType::Vec3: {
        const glm::vec3& v = std::get<glm::vec3>(value);
        return floats({v.x, v.y, v.z}, where);
      }
      case FieldType::Size: {
        const Size& v = std::get<Size>(value);
        return floats({v.width, v.height}, where);
      }
      case FieldType::Vec2List: {
        Json out = Json::array();
        for (const glm::vec2& v : std::get<std::vector<glm::vec2>>(value)) {
          Result<Json> j = floats({v.x, v.y}, where);
          if (!j) return j;
          out.push_back(std::move(*j));
        }
        return out;
      }
      case FieldType::StringList: return Json(std::get<std::vector<std::string>>(value));
      case FieldType::AssetRef: {
        const AssetRef& ref = std::get<AssetRef>(value);
        // An empty reference becomes null because the reader refuses an empty uuid.
        if (ref.empty()) return Json(nullptr);
        return Json{{"__uuid__", ref.text()}};
      }
      case FieldType::NodeRef: return node_ref(std::get<Node*>(value), where);
      case FieldType::ComponentRef: return component_ref(std::get<Component*>(value), where);
      // Null entries are written as null, so the list keeps its length and order.
      case FieldType::NodeRefList: {
        Json out = Json::array();
        for (const Node* node : std::get<std::vector<Node*>>(value)) {
          Result<Json> j = node_ref(node, where);
          if (!j) return j;
          out.push_back(std::move(*j));
        }
        return out;
      }
    }
    return error(where, "unknown field type");
  }

  // Gives a path only if looking it up leads back to the same node. The first test refuses nodes
  // of another scene, the root, which is not part of the output, and nodes being destroyed.
  Result<std::string> path_of(const Node& node, const std::string& where) const {
    if (node.scene() != &scene_ || &node == &scene_.root() || node.destroying())
      return error(where, "refers to a node outside the scene");
    std::string path = node.path();
    // A path can lead to a different node or to none. Without this test the file would load with
    // the reference pointing at the wrong node, or not load at all.
    if (scene_.find(path) != &node) return error(where, "refers to a node that no path names (\"" + path + "\")");
    return path;
  }

  Result<Json> node_ref(const Node* node, const std::string& where) const {
    if (!node) return Json(nullptr);
    Result<std::string> path = path_of(*node, where);
    if (!path) return Error{path.error()};
    return Json{{"__node__", *path}};
  }

  Result<Json> component_ref(const Component* component, const std::string& where) const {
    if (!component) return Json(nullptr);
    // The test for a node must come first, since node() is called on the next line.
    if (!component->has_node() || component->destroying()) return error(where, "refers to a component outside the scene");
    Result<std::string> path = path_of(component->node(), where);
    if (!path) return Error{path.error()};
    const ClassInfo* info = classes_.class_of(*component);
    if (!info) return error(where, "refers to a component of an unregistered class");
    Json out = Json::object();
    out["__node__"] = *path;
    out["__component__"] = format_path_segment(info->id, occurrence(*component, *info));
    return out;
  }

  // Both are borrowed and must outlive the writer; scene_to_json() uses it only within a single
  // call.
  const Scene& scene_;
  const ClassRegistry& classes_;
};

}  // namespace

Status scene_to_json(const Scene& scene, const ClassRegistry& classes, nlohmann::ordered_json& out) {
  return SceneWriter(scene, classes).write(out);
}

// Text is produced only when the whole scene could be converted, so there is no partial output.
Result<std::string> save_scene(const Scene& scene, const ClassRegistry& classes) {
  Json json;
  if (Status s = scene_to_json(scene, classes, json); !s) return Error{s.error()};
  return detail::format_json(json);
}

}  // namespace orvanta::engine
