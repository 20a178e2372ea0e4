/*
 * Resolves names and skin keys to indices, with -1 for a miss. Names are found by linear scan,
 * while skin entries use binary search on their sorted order.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>

namespace orvanta::skeleton {
namespace {

// With duplicate names the first item wins; the comparison is exact, including case.
template <typename T>
int find_named(const std::vector<T>& items, std::string_view name) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Entries out of (slot, name) order would break the search. Among (0, 3), (1, 2) and (1, 5),
// looking for (1, 4) lands on (1, 5), and the check below turns that into -1.
int SkinData::find(int slot, int name) const {
  const auto it = std::lower_bound(entries.begin(), entries.end(), std::pair{slot, name},
                                   [](const SkinEntry& e, std::pair<int, int> key) {
                                     return e.slot != key.first ? e.slot < key.first : e.name < key.second;
                                   });
  if (it == entries.end() || it->slot != slot || it->name != name) return -1;
  return it->attachment;
}

int SkeletonData::find_bone(std::string_view name) const { return find_named(bones, name); }
int SkeletonData::find_slot(std::string_view name) const { return find_named(slots, name); }
int SkeletonData::find_skin(std::string_view name) const { return find_named(skins, name); }
int SkeletonData::find_animation(std::string_view name) const { return find_named(animations, name); }

int SkeletonData::find_attachment_name(std::string_view name) const {
  for (std::size_t i = 0; i < attachment_names.size(); ++i) {
    if (attachment_names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvanta::skeleton
