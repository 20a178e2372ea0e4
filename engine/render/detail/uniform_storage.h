// Moving uniform values in and out of std140-laid-out bytes. Pure, no GL.
//
// Material values live in per-block byte areas laid out by std140 (std140.h); these helpers write
// tightly packed scalars into an area, honouring the array stride, and pack them back tightly for
// glUniform*v in the 1.00 form and for loose uniforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/effect_source.h"

namespace orvanta::render::detail {

// Bytes of one element as glUniform*v takes it (vec3: 12, mat4: 64).
inline uint32_t packed_element_size(UniformType type) { return uniform_scalar_count(type) * 4; }

// Writes `count` elements from tightly packed 4-byte scalars, starting at element `first`.
// Returns whether any byte changed.
bool store_elements(std::span<std::byte> area, const UniformSlot& slot, uint32_t first, uint32_t count,
                    const void* scalars);

// Packs the first `count` elements of the slot tightly into out (resized).
void pack_elements(std::span<const std::byte> area, const UniformSlot& slot, uint32_t count,
                   std::vector<std::byte>& out);

}  // namespace orvanta::render::detail
