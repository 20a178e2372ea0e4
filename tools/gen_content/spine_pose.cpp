/*
 * Reads a skeleton in JSON and its text atlas into plain structs, then computes where the bones
 * and the corners of the image parts lie at a given time. The two parsers are independent: each
 * fills its output and reports failure through a bool and an error text. Names become bone indices
 * while the skeleton is parsed, so posing works on indices alone. Posing copies the setup bones,
 * lays the animation's offsets over them and chains the transforms from parent to child. The
 * resulting matrices, used with an attachment of the slot on that bone, give points in skeleton
 * space.
 */
#include "tools/gen_content/spine_pose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orvanta::content {
namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

// A key that is absent and one that holds something other than a number both give the fallback, so
// a mistyped number goes unreported.
double number(const nlohmann::json& j, const char* key, double fallback) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Carriage returns count as blanks because getline leaves them on lines that end in CR LF. Text of
// blanks alone comes back empty.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Linear search where the first of several equal names wins; -1 means not found, and the parser
// turns that into an error.
int Skeleton::bone(const std::string& name) const {
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer refers into the skeleton's own vector, so it lasts only while that vector is left
// unchanged. The attachment and region lookups below work the same way.
const SkeletonAnimation* Skeleton::animation(const std::string& name) const {
  for (const SkeletonAnimation& a : animations) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

const RegionAttachment* Skeleton::attachment(const std::string& slot, const std::string& name) const {
  for (const RegionAttachment& a : attachments) {
    if (a.slot == slot && a.name == name) return &a;
  }
  return nullptr;
}

const AtlasRegionRect* AtlasPage::region(const std::string& name) const {
  for (const AtlasRegionRect& r : regions) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

bool parse_skeleton(const std::string& text, Skeleton& out, std::string& error) {
  // With exceptions switched off, malformed text yields a discarded value, which the next check
  // catches. In that case the output keeps its old contents; later failures leave it partly
  // filled.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not JSON";
    return false;
  }
  out = Skeleton{};
  const nlohmann::json& head = j.value("skeleton", nlohmann::json::object());
  out.spine = head.value("spine", "");
  out.x = number(head, "x", 0.0);
  out.y = number(head, "y", 0.0);
  out.width = number(head, "width", 0.0);
  out.height = number(head, "height", 0.0);
  // Members are copied out first: iterating over a temporary's items() would outlive it.
  const nlohmann::json bones = j.value("bones", nlohmann::json::array());
  const nlohmann::json slots = j.value("slots", nlohmann::json::array());
  const nlohmann::json skins = j.value("skins", nlohmann::json::array());
  const nlohmann::json animations = j.value("animations", nlohmann::json::object());
  for (const nlohmann::json& b : bones) {
    SkeletonBone bone;
    bone.name = b.value("name", "");
    if (b.contains("parent")) {
      // The lookup sees only bones already stored, since this one is appended at the end of the
      // loop body. Each parent index is therefore smaller than its child's, and pose() depends on
      // that to work in a single pass.
      bone.parent = out.bone(b["parent"].get<std::string>());
      if (bone.parent < 0) {
        error = "bone " + bone.name + " names a parent that comes later or not at all";
        return false;
      }
    }
    bone.length = number(b, "length", 0.0);
    bone.x = number(b, "x", 0.0);
    bone.y = number(b, "y", 0.0);
    bone.rotation = number(b, "rotation", 0.0);
    bone.scale_x = number(b, "scaleX", 1.0);
    bone.scale_y = number(b, "scaleY", 1.0);
    out.bones.push_back(bone);
  }
  for (const nlohmann::json& s : slots) {
    SkeletonSlot slot;
    slot.name = s.value("name", "");
    slot.bone = out.bone(s.value("bone", ""));
    slot.attachment = s.value("attachment", "");
    if (slot.bone < 0) {
      error = "slot " + slot.name + " names no known bone";
      return false;
    }
    out.slots.push_back(slot);
  }
  for (const nlohmann::json& skin : skins) {
    const std::string name = skin.value("name", "");
    out.skins.push_back(name);
    // Other skins leave only their names; attachments are taken from the default skin alone.
    if (name != "default") continue;
    const nlohmann::json slot_attachments = skin.value("attachments", nlohmann::json::object());
    for (const auto& [slot, attachments] : slot_attachments.items()) {
      for (const auto& [attachment, a] : attachments.items()) {
        // An attachment without a type counts as a region; other kinds are passed over without an
        // error.
        if (a.value("type", "region") != "region") continue;
        RegionAttachment r;
        r.slot = slot;
        // A path, where given, replaces the attachment's key as its stored name, so lookups by
        // name must use the path.
        r.name = a.value("path", attachment);
        r.x = number(a, "x", 0.0);
        r.y = number(a, "y", 0.0);
        r.rotation = number(a, "rotation", 0.0);
        r.width = number(a, "width", 0.0);
        r.height = number(a, "height", 0.0);
        r.scale_x = number(a, "scaleX", 1.0);
        r.scale_y = number(a, "scaleY", 1.0);
        out.attachments.push_back(r);
      }
    }
  }
  for (const auto& [name, a] : animations.items()) {
    SkeletonAnimation animation;
    animation.name = name;
    const nlohmann::json moved = a.value("bones", nlohmann::json::object());
    for (const auto& [bone_name, timelines] : moved.items()) {
      BoneTimeline t;
      t.bone = out.bone(bone_name);
      if (t.bone < 0) {
        error = "animation " + name + " moves an unknown bone " + bone_name;
        return false;
      }
      const nlohmann::json rotate = timelines.value("rotate", nlohmann::json::array());
      const nlohmann::json translate = timelines.value("translate", nlohmann::json::array());
      for (const nlohmann::json& k : rotate) {
        t.rotate.push_back({number(k, "time", 0.0), number(k, "angle", 0.0)});
        // The duration is the latest key time over all timelines of the animation, and stays at
        // its initial value if there are no keys.
        animation.duration = std::max(animation.duration, t.rotate.back().time);
      }
      for (const nlohmann::json& k : translate) {
        t.translate.push_back({number(k, "time", 0.0), number(k, "x", 0.0), number(k, "y", 0.0)});
        animation.duration = std::max(animation.duration, t.translate.back().time);
      }
      animation.bones.push_back(t);
    }
    out.animations.push_back(animation);
  }
  return true;
}

bool parse_atlas(const std::string& text, AtlasPage& out, std::string& error) {
  out = AtlasPage{};
  std::istringstream in(text);
  std::string line;
  // Null while the page header is being read. Once the first region begins, keys are applied to
  // that region, so "size" means the page before this point and the region after it.
  AtlasRegionRect* region = nullptr;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty()) continue;
    const auto colon = t.find(':');
    // A line without a colon is a name: the first is the page image, each later one starts a
    // region.
    if (colon == std::string::npos) {
      if (out.image.empty()) {
        out.image = t;
      } else {
        out.regions.push_back({t, 0, 0, 0, 0, false});
        // Taken afresh after every push_back, because growth of the vector may move the regions
        // and leave the earlier pointer dangling.
        region = &out.regions.back();
      }
      continue;
    }
    const std::string key = trim(t.substr(0, colon));
    const std::string value = trim(t.substr(colon + 1));
    int a = 0;
    int b = 0;
    // The blanks in the pattern match any run of blanks or none, so "12,34" and "12, 34" both read
    // as a pair.
    const bool pair = std::sscanf(value.c_str(), "%d , %d", &a, &b) == 2;
    if (region == nullptr) {
      if (key == "size" && pair) {
        out.width = a;
        out.height = b;
      } else if (key == "format") {
        out.format = value;
      } else if (key == "filter") {
        out.filter = value;
      } else if (key == "repeat") {
        out.repeat = value;
      }
    } else if (key == "rotate") {
      region->rotate = value == "true";
    } else if (key == "xy" && pair) {
      region->x = a;
      region->y = b;
    } else if (key == "size" && pair) {
      region->width = a;
      region->height = b;
    }
  }
  if (out.image.empty() || out.width <= 0 || out.height <= 0) {
    error = "no page with a size";
    return false;
  }
  return true;
}

// The result runs parallel to skeleton.bones. A null animation gives the setup pose, and an
// animation must belong to this skeleton because its timelines hold bone indices. Time is not
// wrapped, so a looping caller has to reduce it first.
std::vector<WorldBone> pose(const Skeleton& skeleton, const SkeletonAnimation* animation, double time) {
  std::vector<SkeletonBone> local = skeleton.bones;
  if (animation != nullptr) {
    for (const BoneTimeline& t : animation->bones) {
      SkeletonBone& b = local[static_cast<std::size_t>(t.bone)];
      const SkeletonBone& setup = skeleton.bones[static_cast<std::size_t>(t.bone)];
      if (!t.rotate.empty()) {
        // Before the first key and after the last, the nearest key's value holds; the loop
        // replaces it only when the time lies between two keys.
        double angle = t.rotate.back().angle;
        if (time <= t.rotate.front().time) angle = t.rotate.front().angle;
        for (std::size_t k = 0; k + 1 < t.rotate.size(); ++k) {
          const RotateKey& p = t.rotate[k];
          const RotateKey& n = t.rotate[k + 1];
          // The half-open interval skips keys that share a time, so the division below never has a
          // zero divisor.
          if (time >= p.time && time < n.time) {
            // Turns the short way round. From 350 to 10 the difference is -340, which becomes 20,
            // so halfway the angle is 360 rather than 180.
            double delta = std::fmod(n.angle - p.angle, 360.0);
            if (delta > 180.0) delta -= 360.0;
            if (delta < -180.0) delta += 360.0;
            angle = p.angle + delta * (time - p.time) / (n.time - p.time);
          }
        }
        // Keys are offsets from the setup pose: a setup rotation of 30 with a key of 10 gives 40.
        // Translations are added in the same way.
        b.rotation = setup.rotation + angle;
      }
      if (!t.translate.empty()) {
        TranslateKey v = t.translate.back();
        if (time <= t.translate.front().time) v = t.translate.front();
        for (std::size_t k = 0; k + 1 < t.translate.size(); ++k) {
          const TranslateKey& p = t.translate[k];
          const TranslateKey& n = t.translate[k + 1];
          if (time >= p.time && time < n.time) {
            const double s = (time - p.time) / (n.time - p.time);
            v = {time, p.x + (n.x - p.x) * s, p.y + (n.y - p.y) * s};
          }
        }
        b.x = setup.x + v.x;
        b.y = setup.y + v.y;
      }
    }
  }
  std::vector<WorldBone> world(local.size());
  for (std::size_t i = 0; i < local.size(); ++i) {
    const SkeletonBone& b = local[i];
    const double r = b.rotation * kRadians;
    // The local matrix is rotation times scale: la and lc are the image of the x axis, lb and ld
    // that of the y axis.
    const double la = std::cos(r) * b.scale_x, lb = -std::sin(r) * b.scale_y;
    const double lc = std::sin(r) * b.scale_x, ld = std::cos(r) * b.scale_y;
    WorldBone& w = world[i];
    if (b.parent < 0) {
      w = {la, lb, lc, ld, b.x, b.y};
      continue;
    }
    // Already computed, as parents come before their children.
    const WorldBone& p = world[static_cast<std::size_t>(b.parent)];
    w.a = p.a * la + p.b * lc;
    w.b = p.a * lb + p.b * ld;
    w.c = p.c * la + p.d * lc;
    w.d = p.c * lb + p.d * ld;
    // The bone's offset is measured along its parent's axes, so the parent's rotation and scale
    // act on it before the parent's position is added.
    w.x = p.a * b.x + p.b * b.y + p.x;
    w.y = p.c * b.x + p.d * b.y + p.y;
  }
  return world;
}

// Here u and v run from 0 to 1 across the rectangle, with v upwards, and 0.5, 0.5 is its centre.
// Scale is applied first, then the attachment's rotation, its offset and last the bone's
// transform. With width 100 and scale 1, u = 1 lies 50 units from the centre.
glm::dvec2 attachment_point(const WorldBone& bone, const RegionAttachment& a, double u, double v) {
  const double r = a.rotation * kRadians;
  const double lx = (u - 0.5) * a.width * a.scale_x;
  const double ly = (v - 0.5) * a.height * a.scale_y;
  const double x = a.x + lx * std::cos(r) - ly * std::sin(r);
  const double y = a.y + lx * std::sin(r) + ly * std::cos(r);
  return {bone.a * x + bone.b * y + bone.x, bone.c * x + bone.d * y + bone.y};
}

// Corners go lower left, lower right, upper right, upper left, as named before any rotation or
// mirroring.
std::array<glm::dvec2, 4> attachment_corners(const WorldBone& bone, const RegionAttachment& a) {
  return {attachment_point(bone, a, 0, 0), attachment_point(bone, a, 1, 0), attachment_point(bone, a, 1, 1),
          attachment_point(bone, a, 0, 1)};
}

}  // namespace orvanta::content
