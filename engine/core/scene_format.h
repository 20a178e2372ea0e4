// The scene format: a scene as UTF-8 JSON text, read into a Scene and written back.
//
//   {
//     "format": "orvanta.scene",
//     "version": 1,
//     "name": "Scene_Orvanta",
//     "nodes": [
//       {
//         "name": "Canvas",
//         "layer": 33554432,
//         "position": [600, 450, 0],
//         "components": [
//           {"__type__": "cc.UITransform", "_contentSize": [1200, 900]},
//           {
//             "__type__": "cc.Canvas",
//             "_cameraComponent": {"__node__": "Canvas/Camera-2DUI", "__component__": "cc.Camera"}
//           }
//         ],
//         "children": [{"name": "Camera-2DUI", "layer": 33554432, "position": [0, 0, 1000]}]
//       }
//     ]
//   }
//
// The top object holds exactly these four keys; "nodes" lists the scene's root nodes in order.
//
// A node holds, in this order and each only when it differs from the default: "name" (""),
// "layer" (DEFAULT, 1073741824), "active" (true), "position" ([0, 0, 0]), "rotation" (0; degrees
// about z, counter-clockwise), "scale" ([1, 1, 1]), "components" (none), "children" (none).
//
// A component holds "__type__" (its class id) first, then "_enabled": false when it is disabled,
// then its class's fields in declaration order; a field whose value equals the class default is
// not written (class_registry.h). Values by field type:
//   bool true/false · int, enum: an integer · float: a number · string · colour [r, g, b, a], each
//   0 to 255 · vec2 [x, y] · vec3 [x, y, z] · size [width, height] · vec2 list [[x, y], ...]
//   node: {"__node__": path} · component: {"__node__": path, "__component__": class id}, where a
//   class id followed by "[k]" picks the k-th further component of that class on the node ·
//   asset: {"__uuid__": "uuid"} or {"__uuid__": "uuid@sub-asset"} · node list: [node, ...] ·
//   string list: ["text", ...]. Every reference may also be null (none). Paths are node paths from the root nodes
//   (node_path.h) and may point anywhere in the scene, also forward.
//
// Reading checks every key, type, range and reference and fails on the first problem, naming
// the scene, the node path, the class and the field:
//   Scene_Orvanta: Canvas/UI2D/pre: cc.Widget._alignFlags: expected an integer, got "x"
//   Scene_Orvanta: LightSystemKeep/Lighting2DSystem: unknown class id "3f8b2gb2MdDmLKfS4MVBLC+"
// A class that is not registered yet counts as unknown: register every class a scene names
// before reading it. Reading runs no component hook; the scene starts when a Director runs it.
// scene_json.h offers the same on an already parsed document, for the loader's pack files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/class_registry.h"
#include "common/result.h"
#include "engine/core/scene.h"

namespace orvanta::engine {

// Reads a scene. With `assets` null, asset references stay unresolved (uuid only): for tools.
Result<std::unique_ptr<Scene>> load_scene(std::string_view text, const ClassRegistry& classes,
                                          AssetResolver* assets);

// Writes a scene (nodes and components being destroyed are left out). Fails on a component of
// an unregistered class, a non-finite float, or a reference to something outside the scene.
Result<std::string> save_scene(const Scene& scene, const ClassRegistry& classes);

}  // namespace orvanta::engine
