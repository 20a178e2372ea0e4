/*
 * Keeps the named layers in one list, the built-in ones first and custom ones appended. add_custom
 * refuses a name or bit already taken, so a lookup in either direction has at most one match.
 */
#include "engine/core/layers.h"

namespace orvanta::engine {

LayerTable::LayerTable()
    : entries_{{"IGNORE_RAYCAST", layers::IGNORE_RAYCAST}, {"GIZMOS", layers::GIZMOS},
               {"EDITOR", layers::EDITOR},                 {"UI_3D", layers::UI_3D},
               {"SCENE_GIZMO", layers::SCENE_GIZMO},       {"UI_2D", layers::UI_2D},
               {"PROFILER", layers::PROFILER},             {"DEFAULT", layers::DEFAULT}} {}

Status LayerTable::add_custom(std::string name, int bit) {
  // Checked before the shift, which is undefined for a negative or too large bit. Bits 0 to 19 lie
  // below the lowest built-in one, 20.
  if (bit < 0 || bit > 19)
    return Error{"layer \"" + name + "\": bit " + std::to_string(bit) + " is not a custom bit (0 to 19)"};
  if (name.empty()) return Error{"layer on bit " + std::to_string(bit) + ": empty name"};
  const std::uint32_t mask = 1u << bit;
  for (const Entry& e : entries_) {
    if (e.name == name) return Error{"layer \"" + name + "\": name already in use"};
    if (e.mask == mask)
      return Error{"layer \"" + name + "\": bit " + std::to_string(bit) + " already belongs to \"" +
                   e.name + "\""};
  }
  entries_.push_back({std::move(name), mask});
  return {};
}

std::uint32_t LayerTable::mask_of(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.mask;
  return 0;
}

// Combined masks such as GIZMOS | EDITOR match nothing. The view points into the entry's string,
// so adding a layer may invalidate it.
std::string_view LayerTable::name_of(std::uint32_t mask) const {
  for (const Entry& e : entries_)
    if (e.mask == mask) return e.name;
  return {};
}

}  // namespace orvanta::engine
