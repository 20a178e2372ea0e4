/*
 * Builds a widget tree from a menu model by mutual recursion: build_menu makes the shell and
 * build_item fills it, calling build_menu again for submenus. Normal and check items carry an
 * Activation, through which a click finds its model entry and the caller's callback. The widgets
 * do not keep the entries alive.
 */
#include "shell/src/gtk/native_menu.h"

#include <memory>
#include <string_view>

namespace orvanta::gtk {
namespace {

// Owned by the item's signal connection. The callback is a copy, so the caller's own may go away
// after building.
struct Activation {
  MenuActivated callback;
  // Weak: the page may take the item out of its menu and close it while the widget is on show.
  std::weak_ptr<MenuEntry> entry;
};

void on_activate(GtkMenuItem* item, gpointer data) {
  const auto* activation = static_cast<const Activation*>(data);
  // The lock keeps the entry alive during the callback, even if that drops it from its menu.
  const std::shared_ptr<MenuEntry> entry = activation->entry.lock();
  if (!entry) return;
  // GTK toggles the item before connected handlers run, so this reads the new state, and the
  // callback sees it in the entry.
  if (GTK_IS_CHECK_MENU_ITEM(item)) entry->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  activation->callback(*entry);
}

// GLib calls this when the connection's closure is released, normally with the widget.
void free_activation(gpointer data, GClosure*) { delete static_cast<Activation*>(data); }

// The key and modifiers of an accelerator that valid_accelerator accepted; no key when GTK knows
// no such key.
void parse_accelerator(std::string_view text, guint* key, GdkModifierType* mods) {
  *key = 0;
  *mods = static_cast<GdkModifierType>(0);
  std::size_t start = 0;
  // Each part before a "+" is a modifier and the rest is the key: "Ctrl+Shift+S" gives "Ctrl",
  // then "Shift", and leaves start at 11, on "S".
  for (std::size_t plus; (plus = text.find('+', start)) != std::string_view::npos; start = plus + 1) {
    const std::string_view m = text.substr(start, plus - start);
    if (m == "Shift") *mods = static_cast<GdkModifierType>(*mods | GDK_SHIFT_MASK);
    else if (m == "Alt" || m == "Option" || m == "AltGr") *mods = static_cast<GdkModifierType>(*mods | GDK_MOD1_MASK);
    else if (m == "Super" || m == "Meta") *mods = static_cast<GdkModifierType>(*mods | GDK_SUPER_MASK);
    else *mods = static_cast<GdkModifierType>(*mods | GDK_CONTROL_MASK);  // Ctrl, Cmd and the like
  }
  const std::string name(text.substr(start));
  *key = name.size() == 1 ? gdk_unicode_to_keyval(static_cast<guchar>(name[0])) : gdk_keyval_from_name(name.c_str());
  // GDK's answer for an unknown name; as 0 it makes build_item show no accelerator.
  if (*key == GDK_KEY_VoidSymbol) *key = 0;
}

GtkWidget* build_item(const std::shared_ptr<MenuEntry>& shared, const MenuActivated& callback) {
  const MenuEntry& entry = *shared;
  GtkWidget* item = nullptr;
  switch (entry.kind) {
    // Returns early, as a separator has no text, accelerator or activation.
    case MenuKind::Separator: return gtk_separator_menu_item_new();
    case MenuKind::Check:
      item = gtk_check_menu_item_new_with_label(entry.text.c_str());
      // Set before "activate" is connected, which setting it sends.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
      break;
    case MenuKind::Submenu:
    case MenuKind::Menu:
      item = gtk_menu_item_new_with_label(entry.text.c_str());
      // Nested levels are pop-up menus even under a bar, hence false.
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(entry, false, callback));
      break;
    case MenuKind::Normal: item = gtk_menu_item_new_with_label(entry.text.c_str()); break;
  }
  gtk_widget_set_sensitive(item, entry.enabled);
  if (!entry.accelerator.empty()) {
    guint key = 0;
    GdkModifierType mods{};
    parse_accelerator(entry.accelerator, &key, &mods);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (key && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
  }
  // Items that open a submenu get no handler, so opening one is not reported.
  if (entry.kind == MenuKind::Normal || entry.kind == MenuKind::Check) {
    g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new Activation{callback, shared},
                          free_activation, static_cast<GConnectFlags>(0));
  }
  return item;
}

}  // namespace

GtkWidget* build_menu(const MenuEntry& menu, bool bar, const MenuActivated& on_activate) {
  GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
  for (const auto& entry : menu.items()) gtk_menu_shell_append(GTK_MENU_SHELL(shell), build_item(entry, on_activate));
  // For a pop-up menu this shows the items but not the menu itself, which the caller pops up.
  gtk_widget_show_all(shell);
  return shell;
}

}  // namespace orvanta::gtk
