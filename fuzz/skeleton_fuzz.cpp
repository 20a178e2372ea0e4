// Fuzz target: the skeleton player's readers (engine/skeleton: skeleton_json.h, atlas.h) and the
// pose they lead to. Input: a skeleton's JSON text, then optionally a NUL byte and its atlas.
// A skeleton that reads (and binds to the atlas that reads) is posed in every skin and every
// animation at a few times, as the renderer would.
// Properties: beyond no crash, no overflow and no undefined behaviour, a posed skeleton has a
// world transform for every bone.
#include <memory>
#include <string>

#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t nul = input.find('\0');
  auto read = skeleton::read_skeleton_json(input.substr(0, nul));
  if (!read) return 0;
  if (nul != std::string_view::npos) {
    const auto atlas = skeleton::read_atlas(input.substr(nul + 1));
    if (atlas && !skeleton::bind_atlas(*read, *atlas)) return 0;
  }
  const auto shared = std::make_shared<const skeleton::SkeletonData>(std::move(*read));
  skeleton::Skeleton pose(shared);
  for (const skeleton::SkinData& skin : shared->skins) {
    if (!pose.set_skin(skin.name)) continue;
    pose.update();
  }
  for (const skeleton::AnimationData& animation : shared->animations) {
    if (!pose.set_animation(animation.name)) continue;
    for (float t : {0.0f, 0.25f * animation.duration, animation.duration, 1.5f * animation.duration + 0.1f}) {
      pose.set_time(t);
      pose.update();
      fuzz::check(pose.bones().size() == shared->bones.size(), "a posed skeleton has every bone's world transform");
    }
  }
  return 0;
}
