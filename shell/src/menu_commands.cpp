/*
 * Lets the page build, query and change menus by resource id. Arguments are read through helpers
 * whose errors end the handler; entry_with also checks that the entry's kind fits the command.
 * new_entry puts entries in the resource table, and the other handlers find them there and work on
 * the shared MenuEntry, whose own rules are applied by its insert. After a change to an existing
 * entry, `changed` tells the desktop host, which may be absent; popup and set_as_window_menu need
 * the host and answer Unsupported without it.
 */
#include "shell/src/menu_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "shell/src/desktop_host.h"
#include "shell/src/dispatch.h"
#include "shell/src/menu.h"
#include "shell/src/resource_arg.h"

namespace orvanta::menu_commands {
namespace {

using json = nlohmann::json;
using EntryPtr = std::shared_ptr<MenuEntry>;

// Counted in bytes, so a text of multi-byte characters reaches the limit sooner.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxIdBytes = 256;

// Fields follow the kind, so a separator has only rid, kind and id. A submenu gives the number of
// its items, not the items, which keeps the answer flat; the `items` handler lists them.
json describe(const MenuEntry& e) {
  json d{{"rid", e.rid()}, {"kind", menu_kind_name(e.kind)}, {"id", e.id}};
  if (e.has_text()) {
    d["text"] = e.text;
    d["enabled"] = e.enabled;
  }
  if (e.kind == MenuKind::Check) d["checked"] = e.checked;
  if (e.kind == MenuKind::Normal || e.kind == MenuKind::Check) {
    // The entry stores "no accelerator" as an empty string; the page sees null.
    d["accelerator"] = e.accelerator.empty() ? json(nullptr) : json(e.accelerator);
  }
  if (e.holds_items()) d["items"] = e.items().size();
  return d;
}

json describe_or_null(const EntryPtr& e) { return e ? describe(*e) : json(nullptr); }

Result<EntryPtr> entry_arg(const CommandCall& c, const char* name = "rid") {
  return resource_arg<MenuEntry>(c, name, "menu item");
}

// An entry of the kinds that `has` accepts; `what` names them in the error.
Result<EntryPtr> entry_with(const CommandCall& c, bool (*has)(const MenuEntry&), std::string_view what) {
  ORVANTA_COMMAND_TRY(entry, entry_arg(c));
  if (!has(**entry)) {
    return c.invalid("item " + std::to_string((*entry)->rid()) + " is a " +
                     std::string(menu_kind_name((*entry)->kind)) + ", not " + std::string(what));
  }
  return entry;
}
// entry_with takes a plain function pointer, which a member function does not convert to, hence
// these wrappers.
bool has_text(const MenuEntry& e) { return e.has_text(); }
bool is_check(const MenuEntry& e) { return e.kind == MenuKind::Check; }
bool holds_items(const MenuEntry& e) { return e.holds_items(); }

Result<std::string> bounded_string(const CommandCall& c, const char* name, std::size_t max_bytes) {
  auto text = c.string_arg(name);
  if (text && text->size() > max_bytes) {
    return c.invalid("\"" + std::string(name) + "\" must be at most " + std::to_string(max_bytes) + " bytes");
  }
  return text;
}

// Repeated ids pass here and are refused later by MenuEntry::insert. One unknown id fails the
// whole list.
Result<std::vector<EntryPtr>> items_arg(const CommandCall& c) {
  const json* v = c.field("items");
  if (!v || !v->is_array()) return c.invalid("\"items\" must be an array of resource ids");
  if (v->size() > kMaxMenuItems) return c.invalid("\"items\" must hold at most " + std::to_string(kMaxMenuItems));
  std::vector<EntryPtr> items;
  for (const json& rid : *v) {
    const auto whole = whole_number(rid);
    if (!whole) return c.invalid("\"items\" must be an array of resource ids");
    const std::uint64_t id = *whole;
    // An id past 32 bits is answered as unknown; cast as it is, 4294967297 would become 1 and
    // could find the wrong entry.
    EntryPtr item = id <= UINT32_MAX ? c.services.resources.find<MenuEntry>(static_cast<std::uint32_t>(id)) : nullptr;
    if (!item) return no_resource("menu item", id);
    items.push_back(std::move(item));
  }
  return items;
}

Result<std::size_t> position_arg(const CommandCall& c) {
  const json* v = c.field("position");
  const auto position = v ? whole_number(*v) : std::nullopt;
  if (!position) return c.invalid("\"position\" must be a whole number");
  // Clamped, not cut, where size_t is narrower than 64 bits: a huge position stays huge and is
  // then refused or finds nothing, instead of wrapping to a small valid one.
  return static_cast<std::size_t>(std::min<std::uint64_t>(*position, SIZE_MAX));
}

void changed(const CommandCall& c) {
  if (c.services.desktop) c.services.desktop->menus_changed();
}

CommandResult insert_at(const CommandCall& c, std::optional<std::size_t> position) {
  ORVANTA_COMMAND_TRY(menu, entry_with(c, holds_items, "a menu or submenu"));
  ORVANTA_COMMAND_TRY(items, items_arg(c));
  // Without a position the items go after the last one; the count is read here, once the menu is
  // known.
  auto done = (*menu)->insert(position.value_or((*menu)->items().size()), *items);
  // The refusals of MenuEntry::insert, such as a full menu or too deep a nesting, reach the page
  // as invalid arguments.
  if (!done) return c.invalid(done.message());
  changed(c);
  return no_answer();
}

// The options of "menu:new" that `kind` does not have are refused, so that a mistyped call does
// not pass unnoticed.
Status set_options(const CommandCall& c, MenuEntry& e) {
  const auto refuse = [&](const char* option) {
    return c.invalid("\"" + std::string(option) + "\" does not apply to a " + std::string(menu_kind_name(e.kind)));
  };
  const bool text_kind = e.has_text();
  const bool accelerator_kind = e.kind == MenuKind::Normal || e.kind == MenuKind::Check;
  if (c.field("id")) {
    ORVANTA_COMMAND_TRY(id, bounded_string(c, "id", kMaxIdBytes));
    e.id = *id;
  }
  if (c.field("text")) {
    if (!text_kind) return refuse("text");
    ORVANTA_COMMAND_TRY(text, bounded_string(c, "text", kMaxTextBytes));
    e.text = *text;
  }
  if (c.field("enabled")) {
    if (!text_kind) return refuse("enabled");
    ORVANTA_COMMAND_TRY(enabled, c.bool_arg("enabled"));
    e.enabled = *enabled;
  }
  if (c.field("checked")) {
    if (e.kind != MenuKind::Check) return refuse("checked");
    ORVANTA_COMMAND_TRY(checked, c.bool_arg("checked"));
    e.checked = *checked;
  }
  // null counts as no accelerator whatever the kind, so it passes even for a separator; `describe`
  // answers null in the same sense.
  if (const json* accelerator = c.field("accelerator"); accelerator && !accelerator->is_null()) {
    if (!accelerator_kind) return refuse("accelerator");
    if (!accelerator->is_string() || !valid_accelerator(accelerator->get<std::string>())) {
      return c.invalid("\"accelerator\" must be modifiers and a key joined by \"+\", like \"Ctrl+Shift+S\"");
    }
    e.accelerator = accelerator->get<std::string>();
  }
  // Only the kind is checked here; new_entry inserts the items afterwards.
  if (c.field("items") && !e.holds_items()) return refuse("items");
  return ok_status();
}

}  // namespace

CommandResult new_entry(const CommandCall& c) {
  MenuKind kind = MenuKind::Menu;
  if (c.field("kind")) {
    ORVANTA_COMMAND_TRY(name, c.string_arg("kind"));
    const auto parsed = menu_kind_from_name(*name);
    if (!parsed) return c.invalid("\"kind\" must be \"menu\", \"submenu\", \"normal\", \"check\" or \"separator\"");
    kind = *parsed;
  }
  auto entry = std::make_shared<MenuEntry>(kind);
  // Options and items are settled before the table gets the entry, so a refused call leaves
  // nothing behind.
  if (auto options = set_options(c, *entry); !options) return options.error();
  if (c.field("items")) {
    ORVANTA_COMMAND_TRY(items, items_arg(c));
    if (auto done = entry->insert(0, *items); !done) return c.invalid(done.message());
  }
  const bool has_id = c.field("id") != nullptr;
  const std::uint32_t rid = c.services.resources.add(entry);
  // The default id is the rid as text, so it can be set only once the table has given one: rid 7
  // gets the id "7".
  if (!has_id) entry->id = std::to_string(rid);
  return json{{"rid", rid}, {"id", entry->id}};
}

CommandResult append(const CommandCall& c) { return insert_at(c, std::nullopt); }
CommandResult prepend(const CommandCall& c) { return insert_at(c, 0); }

CommandResult insert(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(position, position_arg(c));
  return insert_at(c, *position);
}

CommandResult remove(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(menu, entry_with(c, holds_items, "a menu or submenu"));
  ORVANTA_COMMAND_TRY(item, entry_arg(c, "item"));
  // Looks only at the menu's direct items; an item held elsewhere answers false and is no error.
  const bool removed = (*menu)->remove(**item);
  if (removed) changed(c);
  return json(removed);
}

CommandResult remove_at(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(menu, entry_with(c, holds_items, "a menu or submenu"));
  ORVANTA_COMMAND_TRY(position, position_arg(c));
  // A position past the end yields an empty pointer, so the answer is null and the host is not
  // told.
  EntryPtr removed = (*menu)->remove_at(*position);
  if (removed) changed(c);
  return describe_or_null(removed);
}

CommandResult items(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(menu, entry_with(c, holds_items, "a menu or submenu"));
  json out = json::array();
  for (const auto& item : (*menu)->items()) out.push_back(describe(*item));
  return out;
}

CommandResult get(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(menu, entry_with(c, holds_items, "a menu or submenu"));
  ORVANTA_COMMAND_TRY(id, c.string_arg("id"));
  // Searches submenus too, but not the menu itself; among equal ids, the first one met is
  // answered.
  return describe_or_null((*menu)->find(*id));
}

CommandResult popup(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(menu, entry_with(c, holds_items, "a menu or submenu"));
  // Stays empty when the page gives no point or null, and goes to the host like that.
  std::optional<LogicalPoint> at;
  if (const json* point = c.field("at"); point && !point->is_null()) {
    const auto coordinate = [&](const char* key) -> std::optional<double> {
      const auto it = point->find(key);
      if (it == point->end() || !it->is_number()) return std::nullopt;
      const double v = it->get<double>();
      // Written as a negated test so that NaN fails too; negative coordinates are allowed.
      if (!(std::abs(v) <= kMaxLogicalPixels)) return std::nullopt;
      return v;
    };
    const auto x = point->is_object() ? coordinate("x") : std::nullopt;
    const auto y = point->is_object() ? coordinate("y") : std::nullopt;
    if (!x || !y) return c.invalid("\"at\" must be null or {x, y} within the window's reach");
    at = LogicalPoint{*x, *y};
  }
  // Checked after the arguments, so a bad call gets the same error with or without a desktop host.
  if (!c.services.desktop) return Error{ErrorCode::Unsupported, std::string(kNotSupported)};
  if (auto shown = c.services.desktop->popup_menu(c.window, *menu, at); !shown) return shown.error();
  return no_answer();
}

CommandResult set_as_window_menu(const CommandCall& c) {
  EntryPtr menu;
  // Only an explicit null leaves `menu` empty; a missing "rid" goes on to entry_with, so a
  // forgotten argument is not taken for null.
  if (const json* rid = c.field("rid"); !rid || !rid->is_null()) {
    ORVANTA_COMMAND_TRY(found, entry_with(c, holds_items, "a menu or submenu"));
    menu = *found;
  }
  if (!c.services.desktop) return Error{ErrorCode::Unsupported, std::string(kNotSupported)};
  if (auto shown = c.services.desktop->set_window_menu(c.window, menu); !shown) return shown.error();
  return no_answer();
}

CommandResult text(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(entry, entry_with(c, has_text, "an item with text"));
  return json((*entry)->text);
}

CommandResult set_text(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(entry, entry_with(c, has_text, "an item with text"));
  ORVANTA_COMMAND_TRY(text, bounded_string(c, "text", kMaxTextBytes));
  (*entry)->text = *text;
  // The host is told even when the new text equals the old.
  changed(c);
  return no_answer();
}

CommandResult is_enabled(const CommandCall& c) {
  // The kinds that carry a text are also the ones that can be enabled, so has_text is the test
  // here as well.
  ORVANTA_COMMAND_TRY(entry, entry_with(c, has_text, "an item with text"));
  return json((*entry)->enabled);
}

CommandResult set_enabled(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(entry, entry_with(c, has_text, "an item with text"));
  ORVANTA_COMMAND_TRY(value, c.bool_arg("value"));
  (*entry)->enabled = *value;
  changed(c);
  return no_answer();
}

CommandResult is_checked(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(entry, entry_with(c, is_check, "a check item"));
  return json((*entry)->checked);
}

CommandResult set_checked(const CommandCall& c) {
  // The kind is checked before the value, so a normal item is refused even with a good "value".
  ORVANTA_COMMAND_TRY(entry, entry_with(c, is_check, "a check item"));
  ORVANTA_COMMAND_TRY(value, c.bool_arg("value"));
  (*entry)->checked = *value;
  changed(c);
  return no_answer();
}

}  // namespace orvanta::menu_commands
