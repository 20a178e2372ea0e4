/*
 * Turns the page's JSON arguments for tray commands into checked values and applies them to tray
 * icons kept in the shared resource table. Creating an icon checks its arguments first, then adds
 * the resource, then asks the desktop host to show it, and undoes the addition when that fails.
 * Later changes find the icon by its rid, edit the stored state and pass the whole state to the
 * presence the desktop returned. Lookup and removal by id search the open icons instead.
 */
#include "shell/src/tray_commands.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "shell/src/desktop_host.h"
#include "shell/src/dispatch.h"
#include "shell/src/resource_arg.h"

namespace orvanta::tray_commands {
namespace {

using json = nlohmann::json;

constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxIdBytes = 256;
// A notification area shows icons of a few dozen pixels; a larger image only costs each redraw.
constexpr std::uint32_t kMaxIconSide = 1024;

// One open icon: the state last set and the desktop's handle for showing it. The presence is null
// from the moment new_tray adds the icon until the desktop has shown it, so code that reaches an
// icon through the table must test it.
struct TrayIcon final : ResourceObject {
  TrayState state;
  std::unique_ptr<TrayPresence> presence;
};

// Ids are not indexed, so this walks the open icons and gives null when none matches.
std::shared_ptr<TrayIcon> find_tray(const CommandCall& c, std::string_view id) {
  for (auto& tray : c.services.resources.all<TrayIcon>()) {
    if (tray->state.id == id) return tray;
  }
  return nullptr;
}

// A missing or null "icon" gives an empty pointer, which means no icon and is how set_icon clears
// one. A real image is returned as a shared pointer, so the state that stores it keeps the image
// alive.
Result<std::shared_ptr<const Image>> icon_arg(const CommandCall& c) {
  const json* v = c.field("icon");
  if (!v || v->is_null()) return std::shared_ptr<const Image>{};
  ORVANTA_COMMAND_TRY(image, resource_arg<Image>(c, "icon", "image"));
  // Each side is checked by itself: 1024 by 1024 passes, 1025 by 1 does not.
  if ((*image)->width > kMaxIconSide || (*image)->height > kMaxIconSide) {
    return c.invalid("a tray icon's image must be at most " + std::to_string(kMaxIconSide) + " pixels on a side");
  }
  return std::shared_ptr<const Image>(*image);
}

Result<std::shared_ptr<const MenuEntry>> menu_arg(const CommandCall& c) {
  const json* v = c.field("menu");
  if (!v || v->is_null()) return std::shared_ptr<const MenuEntry>{};
  ORVANTA_COMMAND_TRY(menu, resource_arg<MenuEntry>(c, "menu", "menu"));
  // Single items and menus share the MenuEntry type, so a plain item passes the lookup above and
  // has to be refused here.
  if (!(*menu)->holds_items()) return c.invalid("\"menu\" must be a menu or submenu");
  return std::shared_ptr<const MenuEntry>(*menu);
}

// A text option: absent or null is empty.
Result<std::string> text_arg(const CommandCall& c, const char* name, std::size_t max_bytes = kMaxTextBytes) {
  const json* v = c.field(name);
  if (!v || v->is_null()) return std::string();
  // The limit counts bytes of UTF-8, not characters: 1024 bytes hold 512 two-byte letters.
  if (!v->is_string() || v->get_ref<const std::string&>().size() > max_bytes) {
    return c.invalid("\"" + std::string(name) + "\" must be null or a string of at most " + std::to_string(max_bytes) +
                     " bytes");
  }
  return v->get<std::string>();
}

// Only a missing field takes the default; a field that is present goes to bool_arg, whatever its
// value.
Result<bool> flag_arg(const CommandCall& c, const char* name, bool absent) {
  if (!c.field(name)) return absent;
  return c.bool_arg(name);
}

json describe(const TrayIcon& t) {
  return {{"rid", t.rid()},
          {"id", t.state.id},
          {"tooltip", t.state.tooltip},
          {"title", t.state.title},
          {"icon", t.state.icon ? json(t.state.icon->rid()) : json(nullptr)},
          {"menu", t.state.menu ? json(t.state.menu->rid()) : json(nullptr)},
          {"visible", t.state.visible},
          {"showMenuOnLeftClick", t.state.menu_on_left_click}};
}

// Changes the state of the tray of "rid" and shows the result.
template <typename Change>
CommandResult change_tray(const CommandCall& c, Change change) {
  // The setters read their own value before calling this, so a bad value or an unknown rid returns
  // before the state is touched.
  ORVANTA_COMMAND_TRY(tray, resource_arg<TrayIcon>(c, "rid", "tray icon"));
  change((*tray)->state);
  if ((*tray)->presence) (*tray)->presence->update((*tray)->state);
  return no_answer();
}

}  // namespace

CommandResult new_tray(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(id, text_arg(c, "id", kMaxIdBytes));
  ORVANTA_COMMAND_TRY(icon, icon_arg(c));
  ORVANTA_COMMAND_TRY(tooltip, text_arg(c, "tooltip"));
  ORVANTA_COMMAND_TRY(title, text_arg(c, "title"));
  ORVANTA_COMMAND_TRY(menu, menu_arg(c));
  ORVANTA_COMMAND_TRY(visible, flag_arg(c, "visible", true));
  ORVANTA_COMMAND_TRY(left_click, flag_arg(c, "showMenuOnLeftClick", true));
  // An empty id is not compared, so a page may open several unnamed icons.
  if (!id->empty() && find_tray(c, *id)) {
    return Error{ErrorCode::InvalidArgument, "a tray icon with id \"" + *id + "\" exists already"};
  }
  if (!c.services.desktop) return Error{ErrorCode::Unsupported, std::string(kNotSupported)};

  auto tray = std::make_shared<TrayIcon>();
  tray->state = TrayState{*id, *icon, *tooltip, *title, *menu, *visible, *left_click};
  // In the table before it is shown, so that an icon without an id of the page's is named by its
  // rid; taken out again when the desktop cannot show it.
  const std::uint32_t rid = c.services.resources.add(tray);
  // With rid 7 the id becomes "tray-7". This has to come before show_tray, which is given the id
  // as part of the state.
  if (tray->state.id.empty()) tray->state.id = "tray-" + std::to_string(rid);
  auto presence = c.services.desktop->show_tray(tray->state);
  if (!presence) {
    (void)c.services.resources.close(rid);
    return presence.error();
  }
  // From here on change_tray reaches the desktop as well as the stored state.
  tray->presence = std::move(*presence);
  return json{{"rid", rid}, {"id", tray->state.id}};
}

CommandResult get_by_id(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(id, c.string_arg("id"));
  const auto tray = find_tray(c, *id);
  // An unknown id is an ordinary answer, null, not an error.
  return tray ? describe(*tray) : json(nullptr);
}

CommandResult remove_by_id(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(id, c.string_arg("id"));
  const auto tray = find_tray(c, *id);
  // An unknown id answers false without calling close, so removing the same id twice gives true,
  // then false.
  return json(tray && c.services.resources.close(tray->rid()));
}

CommandResult set_icon(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(icon, icon_arg(c));
  return change_tray(c, [&](TrayState& s) { s.icon = *icon; });
}

CommandResult set_menu(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(menu, menu_arg(c));
  return change_tray(c, [&](TrayState& s) { s.menu = *menu; });
}

CommandResult set_tooltip(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(tooltip, text_arg(c, "tooltip"));
  return change_tray(c, [&](TrayState& s) { s.tooltip = *tooltip; });
}

CommandResult set_title(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(title, text_arg(c, "title"));
  return change_tray(c, [&](TrayState& s) { s.title = *title; });
}

CommandResult set_visible(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(value, c.bool_arg("value"));
  return change_tray(c, [&](TrayState& s) { s.visible = *value; });
}

CommandResult set_show_menu_on_left_click(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(value, c.bool_arg("value"));
  return change_tray(c, [&](TrayState& s) { s.menu_on_left_click = *value; });
}

}  // namespace orvanta::tray_commands
