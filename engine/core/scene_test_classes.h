// Test support: component classes that between them use every field type, for the scene format
// tests. Not part of the engine library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/component.h"

namespace orvanta::engine::testing {

enum class Mode : std::int32_t { A = 0, B = 1 };

// Declaration order on purpose not alphabetical, so that a writer that sorts keys shows.
class Everything : public Component {
 public:
  std::string zeta = "z";
  bool flag = false;
  std::int32_t count = 3;
  std::uint32_t mask = 0xffffffffu;
  float ratio = 0.5f;
  Color tint;
  glm::vec2 offset{0.0f};
  glm::vec3 spot{0.0f};
  Size area{100, 100};
  Mode mode = Mode::B;
  std::vector<glm::vec2> points;
  Node* target = nullptr;
  Everything* peer = nullptr;
  AssetRef frame;
  std::vector<Node*> nodes;
  std::vector<std::string> words;

  static void register_class(ClassRegistry& classes) {
    classes.define<Everything>("test.Everything")
        .field("_zeta", &Everything::zeta)
        .field("_flag", &Everything::flag)
        .field("_count", &Everything::count)
        .field("_mask", &Everything::mask)
        .field("_ratio", &Everything::ratio)
        .field("_tint", &Everything::tint)
        .field("_offset", &Everything::offset)
        .field("_spot", &Everything::spot)
        .field("_area", &Everything::area)
        .field("_mode", &Everything::mode, EnumValues{{"A", 0}, {"B", 1}})
        .field("_points", &Everything::points)
        .field("target", &Everything::target)
        .field("peer", &Everything::peer)
        .field("_frame", &Everything::frame, AssetType{"cc.SpriteFrame"})
        .field("nodes", &Everything::nodes)
        .field("_words", &Everything::words);
  }
};

// A second class, with a reference to any component and one to a class known only by id.
class Other : public Component {
 public:
  float value = 0;
  Component* any = nullptr;
  Component* camera = nullptr;

  static void register_class(ClassRegistry& classes) {
    classes.define<Other>("test.Other")
        .field("value", &Other::value)
        .field("any", &Other::any)
        .field("camera", &Other::camera, ComponentClass{"test.Camera"});
  }
};

class Camera : public Component {
 public:
  static void register_class(ClassRegistry& classes) { classes.define<Camera>("test.Camera"); }
};

inline void register_test_classes(ClassRegistry& classes) {
  Everything::register_class(classes);
  Other::register_class(classes);
  Camera::register_class(classes);
}

}  // namespace orvanta::engine::testing
