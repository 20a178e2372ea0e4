// GTK widgets for the shell's menus (menu.h): a GtkMenuBar or GtkMenu built from a menu's tree,
// with submenus, check items, separators and accelerator text beside the items' text.
//
// A built widget is a snapshot: when the model changes, the owner builds it again. Activating an
// item calls back with the item, after a check item's state has followed the user's click.
// Does not: keep the model, or bind the accelerators to keys (they are shown only).
// Main thread only. Needs GTK 3.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/src/menu.h"

namespace orvanta::gtk {

using MenuActivated = std::function<void(const MenuEntry& item)>;

// A menu bar (`bar`) or a pop-up menu holding the items of `menu`; floating, for the caller to
// add to a container or to sink.
GtkWidget* build_menu(const MenuEntry& menu, bool bar, const MenuActivated& on_activate);

}  // namespace orvanta::gtk
