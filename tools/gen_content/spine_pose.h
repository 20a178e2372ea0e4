// spine_pose.h — reads back the skeleton files that the generator writes (raptorhalf.json, Spine JSON
// 3.8, and raptorhalf.atlas, Spine atlas text) and poses them: the bones' world transforms in the setup
// pose or at a time of an animation, and the corners of each region attachment in skeleton space.
//
// Only what the generated skeleton uses is understood: bones with local x, y, rotation, scaleX and
// scaleY (normal inheritance, no shear), slots with their setup attachment, region attachments of the
// skin "default", and rotate and translate bone timelines with linear interpolation (rotation the short
// way round, as the runtime does). The checks of the content folder and the preview tool use it; it
// reads no image.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace orvanta::content {

struct SkeletonBone {
  std::string name;
  int parent = -1;
  double length = 0.0;
  double x = 0.0, y = 0.0, rotation = 0.0, scale_x = 1.0, scale_y = 1.0;
};

struct SkeletonSlot {
  std::string name;
  int bone = -1;
  std::string attachment;  // empty: nothing shown in the setup pose
};

struct RegionAttachment {
  std::string slot;
  std::string name;  // also the atlas region's name
  double x = 0.0, y = 0.0, rotation = 0.0, width = 0.0, height = 0.0, scale_x = 1.0, scale_y = 1.0;
};

struct RotateKey {
  double time, angle;
};
struct TranslateKey {
  double time, x, y;
};
struct BoneTimeline {
  int bone = -1;
  std::vector<RotateKey> rotate;
  std::vector<TranslateKey> translate;
};
struct SkeletonAnimation {
  std::string name;
  double duration = 0.0;  // time of the last key of any timeline
  std::vector<BoneTimeline> bones;
};

struct Skeleton {
  std::string spine;  // format version
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
  std::vector<SkeletonBone> bones;
  std::vector<SkeletonSlot> slots;  // in drawing order
  std::vector<RegionAttachment> attachments;
  std::vector<std::string> skins;
  std::vector<SkeletonAnimation> animations;

  int bone(const std::string& name) const;
  const SkeletonAnimation* animation(const std::string& name) const;
  const RegionAttachment* attachment(const std::string& slot, const std::string& name) const;
};

// Parses the JSON text; on failure returns false with a reason in `error`.
bool parse_skeleton(const std::string& json, Skeleton& out, std::string& error);

struct AtlasRegionRect {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  bool rotate = false;
};
struct AtlasPage {
  std::string image;
  int width = 0, height = 0;
  std::string format, filter, repeat;
  std::vector<AtlasRegionRect> regions;

  const AtlasRegionRect* region(const std::string& name) const;
};

// Parses atlas text of one page; on failure returns false with a reason in `error`.
bool parse_atlas(const std::string& text, AtlasPage& out, std::string& error);

// A bone's world transform: skeleton = [a b; c d] · local + (x, y).
struct WorldBone {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, x = 0.0, y = 0.0;
};

// World transforms of all bones, in the setup pose (animation null) or at `time` of the animation.
std::vector<WorldBone> pose(const Skeleton& skeleton, const SkeletonAnimation* animation, double time);

// The attachment's corners in skeleton space: bottom-left, bottom-right, top-right, top-left (the
// region's bottom-left pixel corner lies at the first).
std::array<glm::dvec2, 4> attachment_corners(const WorldBone& bone, const RegionAttachment& attachment);

// Maps a point of the attachment's rectangle, (u, v) in [0, 1] from its bottom-left corner, to skeleton space.
glm::dvec2 attachment_point(const WorldBone& bone, const RegionAttachment& attachment, double u, double v);

}  // namespace orvanta::content
