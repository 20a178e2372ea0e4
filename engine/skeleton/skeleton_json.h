// Reads a skeleton exported as JSON by the skeleton editor, format 3.8 ("skeleton.spine" 3.8.x),
// into SkeletonData (skeleton_data.h).
//
// Read: bones with every inherit mode, slots (colour, dark colour, blend mode), skins in the 3.8
// list form and the older object form, region, mesh (weighted or not), linked-mesh, bounding-box,
// point, clipping and path attachments (clipping and path are kept but never drawn or applied),
// IK and transform constraints, events (checked, then left out), and the bone, slot, IK,
// transform, deform and draw-order timelines with linear, stepped and Bézier curves.
//
// Refused, each with a message that names the place ("animation 'walk', bone 'hip', rotate key 2:
// time: expected a number, got \"x\""): another format version (4.x files are laid out otherwise),
// path constraints and their timelines, unknown attachment or timeline kinds, names that resolve
// to nothing, counts that disagree with the lists they count, keys out of time order. Every
// allocation follows from what the text holds, and nesting is bounded, so damaged input ends in
// an error, never a crash. Unknown keys are ignored (exports carry editor-only ones).
//
// Needs nlohmann-json only in its .cpp; pure: no GL, no platform header.
#pragma once

#include <string_view>

#include "common/result.h"
#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton {

// Parses and checks the JSON text of one skeleton. Without an atlas (atlas.h, bind_atlas) region
// attachments are sized from their own width and height and texture coordinates span 0–1.
Result<SkeletonData> read_skeleton_json(std::string_view text);

}  // namespace orvanta::skeleton
