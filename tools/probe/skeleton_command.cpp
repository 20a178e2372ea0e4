// orvanta-probe skeleton FILE.json [--animation NAME] [--time T]
//
// Poses a skeleton export (JSON 3.8) with the engine's skeleton player and prints the pose at
// time T (0 unless given) of the animation, looped as the engine plays it, or the setup pose
// without --animation: the skeleton at the origin, unflipped, at scale 1, with no atlas (region
// corners come from the attachments' own sizes):
//   {"bones": {name: [a, b, c, d, worldX, worldY], ...},
//    "slots": [{"name", "attachment" (null when none), "color": [r, g, b, a],
//               "vertices": [[x, y], ...]}, ...]}
// bones in the file's order, slots in draw order; each float printed so that it reads back the
// same. A file that cannot be read or posed, or bad arguments, end with the reason on standard
// error and exit status 2.
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/internal/json_text.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "tools/probe/commands.h"

namespace orvanta::probe {

namespace {

using Json = engine::detail::Json;

// A pose of extreme (yet finite) input can overflow; JSON has no infinities, so those print null.
Json float_to_json(float value) { return std::isfinite(value) ? engine::detail::float_to_json(value) : Json(nullptr); }

int fail(const std::string& message) {
  std::cerr << "orvanta-probe: " << message << "\n";
  return 2;
}

int usage(const std::string& message) {
  std::cerr << "orvanta-probe: " << message << "\n"
            << "usage: orvanta-probe skeleton FILE.json [--animation NAME] [--time T]\n";
  return 2;
}

Json color_json(const skeleton::Color& c) {
  return Json::array({float_to_json(c.r), float_to_json(c.g), float_to_json(c.b), float_to_json(c.a)});
}

}  // namespace

int skeleton_command(std::span<const std::string> args) {
  std::string file, animation;
  bool has_animation = false;
  float time = 0.0f;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--animation" && i + 1 < args.size()) {
      animation = args[++i];
      has_animation = true;
    } else if (arg == "--time" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), time);
      if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(time))
        return usage("--time: expected a number of seconds, got '" + text + "'");
    } else if (file.empty() && !arg.starts_with("--")) {
      file = arg;
    } else {
      return usage("unexpected argument '" + arg + "'");
    }
  }
  if (file.empty()) return usage("skeleton needs a FILE.json");

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  auto data = skeleton::read_skeleton_json(text.str());
  if (!data) return fail(file + ": " + data.message());

  skeleton::Skeleton pose(std::make_shared<const skeleton::SkeletonData>(std::move(*data)));
  if (has_animation) {
    if (Status s = pose.set_animation(animation); !s) return fail(file + ": " + s.message());
    pose.set_time(time);
  }
  pose.update();

  const skeleton::SkeletonData& d = pose.data();
  Json bones = Json::object();
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    const skeleton::BoneWorld& b = pose.bones()[i];
    bones[d.bones[i].name] = Json::array({float_to_json(b.a), float_to_json(b.b), float_to_json(b.c),
                                          float_to_json(b.d), float_to_json(b.world_x), float_to_json(b.world_y)});
  }
  Json slots = Json::array();
  for (const skeleton::SlotPose& slot : pose.draw_order()) {
    Json vertices = Json::array();
    for (std::uint32_t v = 0; v < slot.vertex_count; ++v) {
      const glm::vec2 p = pose.world_vertices()[slot.first_vertex + v];
      vertices.push_back(Json::array({float_to_json(p.x), float_to_json(p.y)}));
    }
    Json entry = Json::object();
    entry["name"] = d.slots[slot.slot].name;
    entry["attachment"] = slot.attachment < 0 ? Json(nullptr) : Json(d.attachment_names[d.attachments[slot.attachment].key]);
    entry["color"] = color_json(slot.light);
    entry["vertices"] = std::move(vertices);
    slots.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["bones"] = std::move(bones);
  out["slots"] = std::move(slots);
  std::cout << out.dump() << "\n";
  return 0;
}

}  // namespace orvanta::probe
