// Test support: small skeletons for the skeleton renderer's tests, made in code. One bone, one
// slot per given part, each part a region attachment cut from one texel of a one-row atlas page
// (nearest filtering, so every pixel of a part shows its texel exactly).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/loader/skeleton_data_asset.h"
#include "engine/render/device.h"

namespace orvanta::engine::testing {

struct FixturePart {
  std::string blend = "normal";    // normal, additive, multiply, screen
  std::string color = "ffffffff";  // the slot's colour, RRGGBBAA
  std::string dark;                // the slot's dark colour, RRGGBB; "" none
  float x = 0, y = 0;              // the region's centre in the bone's space
  float width = 1, height = 1;
  int texel = 0;  // which texel of the page it shows
};

// The skeleton; its page texture is made on `device` from `texels` (RGBA, one row).
std::shared_ptr<loader::SkeletonDataAsset> fixture_skeleton(render::Device& device,
                                                            const std::vector<FixturePart>& parts,
                                                            const std::vector<std::array<std::uint8_t, 4>>& texels);

}  // namespace orvanta::engine::testing
