/*
 * Elements are copied one by one between tightly packed memory and a block area where they lie
 * slot.stride bytes apart; nothing is bounds-checked, so the slot and the counts must fit the
 * area.
 */
#include "engine/render/detail/uniform_storage.h"

#include <cstring>

namespace orvanta::render::detail {

bool store_elements(std::span<std::byte> area, const UniformSlot& slot, uint32_t first, uint32_t count,
                    const void* scalars) {
  const uint32_t element = packed_element_size(slot.type);
  const auto* src = static_cast<const std::byte*>(scalars);
  bool changed = false;
  for (uint32_t i = 0; i < count; ++i) {
    // For a vec3 array at offset 32 with stride 16, element 2 starts at 32 + 2 · 16 = 64; 12 bytes
    // are compared and written, and the padding stays untouched.
    const size_t at = slot.offset + static_cast<size_t>(first + i) * slot.stride;
    const std::byte* from = src + static_cast<size_t>(i) * element;
    if (std::memcmp(area.data() + at, from, element) == 0) continue;
    std::memcpy(area.data() + at, from, element);
    changed = true;
  }
  return changed;
}

void pack_elements(std::span<const std::byte> area, const UniformSlot& slot, uint32_t count,
                   std::vector<std::byte>& out) {
  const uint32_t element = packed_element_size(slot.type);
  out.resize(static_cast<size_t>(element) * count);
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(out.data() + static_cast<size_t>(i) * element, area.data() + slot.offset + static_cast<size_t>(i) * slot.stride,
                element);
  }
}

}  // namespace orvanta::render::detail
