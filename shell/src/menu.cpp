/*
 * Keeps trees of menu entries and checks the text forms of kinds and accelerators. A parent owns
 * its items through shared_ptr, while parent_ points back without owning; insert, remove,
 * remove_at and the destructor keep the two in step. insert is the gate where the limits on count
 * and depth and the ban on cycles are enforced, with `height` looking down the tree, and `depth`
 * and is_within looking up. The recursive walks rely on those rules to end.
 */
#include "shell/src/menu.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

namespace orvanta {
namespace {

// Levels of menus that `entry` adds where it goes: none for an item, one for a submenu and the
// levels of its own submenus.
std::size_t height(const MenuEntry& entry) {
  // A submenu holding only plain items has height 1; one that holds such a submenu has 2.
  if (!entry.holds_items()) return 0;
  std::size_t below = 0;
  for (const auto& item : entry.items()) below = std::max(below, height(*item));
  return below + 1;
}

// Levels of menus from the top of `entry`'s tree down to it, itself counted.
std::size_t depth(const MenuEntry& entry) {
  std::size_t levels = 1;
  for (const MenuEntry* p = entry.parent(); p; p = p->parent()) ++levels;
  return levels;
}

bool is_within(const MenuEntry& entry, const MenuEntry& container) {
  for (const MenuEntry* p = &container; p; p = p->parent()) {
    if (p == &entry) return true;
  }
  return false;
}

Error refused(std::string what) { return Error{ErrorCode::InvalidArgument, std::move(what)}; }

std::string named(const MenuEntry& entry) { return "item " + std::to_string(entry.rid()); }

}  // namespace

MenuEntry::~MenuEntry() {
  // Items may live on through other shared_ptrs; a parent_ left set would dangle, and insert would
  // refuse them as already placed.
  for (const auto& item : items_) item->parent_ = nullptr;
}

Status MenuEntry::insert(std::size_t position, const std::vector<std::shared_ptr<MenuEntry>>& items) {
  if (!holds_items()) return refused(std::string(menu_kind_name(kind)) + " " + std::to_string(rid()) + " holds no items");
  if (position > items_.size()) {
    return refused("position " + std::to_string(position) + " is past the " + std::to_string(items_.size()) +
                   " items of menu " + std::to_string(rid()));
  }
  if (items_.size() + items.size() > kMaxMenuItems) {
    return refused("a menu holds at most " + std::to_string(kMaxMenuItems) + " items");
  }
  std::unordered_set<const MenuEntry*> seen;
  const std::size_t levels_above = depth(*this);
  for (const auto& item : items) {
    if (item->kind == MenuKind::Menu) return refused(named(*item) + " is a menu; a menu nests as a submenu");
    // parent_ finds an item already placed; `seen` finds one listed twice in this call, whose
    // parent_ is still null.
    if (item->parent_ || !seen.insert(item.get()).second) return refused(named(*item) + " is in a menu already");
    // A top submenu has no parent, so the test above passes it: if A holds B, inserting A into B
    // is caught here by walking from B up to A.
    if (is_within(*item, *this)) return refused(named(*item) + " would contain itself");
    // In a menu at level 15, a submenu with one of its own gives 15 + 2 = 17 and is refused; a
    // plain item adds 0.
    if (levels_above + height(*item) > kMaxMenuDepth) {
      return refused("menus nest at most " + std::to_string(kMaxMenuDepth) + " levels deep");
    }
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  for (const auto& item : items) item->parent_ = this;
  return ok_status();
}

bool MenuEntry::remove(const MenuEntry& item) {
  // Matched by address, as ids may repeat; an item deeper in the tree is not found.
  const auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& i) { return i.get() == &item; });
  if (it == items_.end()) return false;
  (*it)->parent_ = nullptr;
  // The back pointer is cleared first, since erase may destroy the entry.
  items_.erase(it);
  return true;
}

std::shared_ptr<MenuEntry> MenuEntry::remove_at(std::size_t position) {
  if (position >= items_.size()) return nullptr;
  // This copy keeps the entry alive past the erase, for the caller.
  std::shared_ptr<MenuEntry> item = items_[position];
  item->parent_ = nullptr;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  return item;
}

std::shared_ptr<MenuEntry> MenuEntry::find(std::string_view wanted) const {
  for (const auto& item : items_) {
    // An item comes before what it holds, and its whole subtree before its next sibling.
    if (item->id == wanted) return item;
    if (auto below = item->find(wanted)) return below;
  }
  return nullptr;
}

namespace {
constexpr std::array<std::pair<MenuKind, std::string_view>, 5> kKindNames{{{MenuKind::Menu, "menu"},
                                                                           {MenuKind::Submenu, "submenu"},
                                                                           {MenuKind::Normal, "normal"},
                                                                           {MenuKind::Check, "check"},
                                                                           {MenuKind::Separator, "separator"}}};
}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return "?";
}

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
  for (const auto& [k, n] : kKindNames) {
    if (n == name) return k;
  }
  return std::nullopt;
}

bool valid_accelerator(std::string_view text) {
  static const std::unordered_set<std::string_view> kModifiers{
      "Ctrl", "Control", "CmdOrCtrl", "CommandOrControl", "Cmd", "Command", "Super", "Meta", "Alt", "Option",
      "AltGr", "Shift"};
  if (text.empty() || text.size() > 64) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    // "Ctrl+Shift+S" yields Ctrl and Shift, checked as modifiers, then S, which has no "+" after
    // it and so is the key.
    const std::string_view part = text.substr(start, plus == std::string_view::npos ? plus : plus - start);
    if (plus == std::string_view::npos) {
      // The key: a printable character, or a name of letters and digits ("F5", "Enter").
      return !part.empty() && std::all_of(part.begin(), part.end(), [&](char ch) {
        // The <cctype> functions need unsigned char values: a negative char would be undefined
        // behaviour.
        return part.size() == 1 ? std::isgraph(static_cast<unsigned char>(ch)) != 0
                                : std::isalnum(static_cast<unsigned char>(ch)) != 0;
      });
    }
    if (!kModifiers.contains(part)) return false;
    start = plus + 1;
  }
}

}  // namespace orvanta
