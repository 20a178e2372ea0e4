// Menus as the shell holds them for the page: a menu holds items (normal, check, separator) and
// submenus, which hold items in turn; each is a resource of its own (resource_table.h).
//
// An item belongs to at most one menu or submenu at a time, as a native menu's entries do, and a
// tree is at most kMaxMenuDepth levels of menus deep (a menu and its submenus within submenus) with at most kMaxMenuItems items in each menu, so that
// walking or showing a tree is bounded and no menu can contain itself.
// Does not: show menus (desktop_host.h), or know command arguments (menu_commands.h).
// Needs nothing beyond the standard library.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/src/resource_table.h"

namespace orvanta {

enum class MenuKind { Menu, Submenu, Normal, Check, Separator };

inline constexpr std::size_t kMaxMenuItems = 1000;
inline constexpr std::size_t kMaxMenuDepth = 16;

class MenuEntry final : public ResourceObject {
 public:
  explicit MenuEntry(MenuKind kind) : kind(kind) {}
  ~MenuEntry() override;

  const MenuKind kind;
  std::string id;           // the page's name for it; unique only as far as the page keeps it so
  std::string text;         // submenus, normal and check items
  std::string accelerator;  // normal and check items: "CmdOrCtrl+Shift+S", shown beside the text
  bool enabled = true;      // submenus, normal and check items
  bool checked = false;     // check items

  bool holds_items() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
  bool has_text() const { return kind == MenuKind::Submenu || kind == MenuKind::Normal || kind == MenuKind::Check; }
  const std::vector<std::shared_ptr<MenuEntry>>& items() const { return items_; }
  // The menu or submenu that holds this entry, if any.
  const MenuEntry* parent() const { return parent_; }

  // Puts `items` at `position` (0 to the item count), in order; nothing changes when one of them
  // cannot go there.
  Status insert(std::size_t position, const std::vector<std::shared_ptr<MenuEntry>>& items);
  // Takes the item out; false when this menu does not hold it.
  bool remove(const MenuEntry& item);
  // Takes out the item at `position`; nothing when there is none.
  std::shared_ptr<MenuEntry> remove_at(std::size_t position);
  // The first entry below this one (depth first) whose id is `id`.
  std::shared_ptr<MenuEntry> find(std::string_view id) const;

 private:
  std::vector<std::shared_ptr<MenuEntry>> items_;
  MenuEntry* parent_ = nullptr;  // cleared by the parent when it goes
};

// "menu", "submenu", "normal", "check", "separator".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_from_name(std::string_view name);

// Whether `text` is an accelerator: modifiers and a key joined by "+" ("Ctrl+Shift+S", "F5").
bool valid_accelerator(std::string_view text);

}  // namespace orvanta
