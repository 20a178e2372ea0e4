/*
 * Holds the fixed list of built-in commands and hands it out, whole or one row at a time. A row
 * ties a command's name to its module, to its place in that module's default set and to the
 * function that runs it; the handlers themselves come from the included module headers.
 * command_table() gives a view of the array, and find_command() searches such a view from the
 * front. The array is constexpr, so it exists before any code runs, does not change afterwards and
 * can be read without locking. To support a new command, add its row here with a handler of the
 * CommandHandler signature.
 */
#include "shell/src/command_table.h"

#include <algorithm>

#include "shell/src/app_commands.h"
#include "shell/src/event_commands.h"
#include "shell/src/image_commands.h"
#include "shell/src/log_commands.h"
#include "shell/src/menu_commands.h"
#include "shell/src/path_commands.h"
#include "shell/src/resource_commands.h"
#include "shell/src/tray_commands.h"
#include "shell/src/scene_commands.h"
#include "shell/src/window_commands.h"

namespace orvanta {
namespace {

namespace app = app_commands;
namespace event = event_commands;
namespace image = image_commands;
namespace menu = menu_commands;
namespace log = log_commands;
namespace path = path_commands;
namespace resource = resource_commands;
namespace tray = tray_commands;
namespace scene = scene_commands;
namespace webview = webview_commands;
namespace window = window_commands;

// The modules' default sets allow reading information, building the shell's own objects, and the
// two internal toggles; the commands that change a window or a web view exist and can be granted
// one by one ("window:allow-set-title"), but no default set holds them.
// The nine modules of the default capability hold 85 default commands between them:
//   path 16, event 4, window 24, webview 4, app 6, image 5, resource 1, menu 16, tray 9.
// clang-format off
constexpr CommandRow kCommands[] = {
    // module   command                                 defaulthandler
    {"app",     "app:name",                             true,  app::name},
    {"app",     "app:version",                          true,  app::version},
    {"app",     "app:identifier",                       true,  app::identifier},
    {"app",     "app:shell-version",                    true,  app::shell_version},
    {"app",     "app:description",                      true,  app::description},
    {"app",     "app:authors",                          true,  app::authors},

    {"event",   "event:emit",                           true,  event::emit},
    {"event",   "event:emit-to",                        true,  event::emit_to},
    {"event",   "event:listen",                         true,  event::listen},
    {"event",   "event:unlisten",                       true,  event::unlisten},

    {"image",   "image:new",                            true,  image::new_image},
    {"image",   "image:from-bytes",                     true,  image::from_bytes},
    {"image",   "image:from-path",                      true,  image::from_path},
    {"image",   "image:rgba",                           true,  image::rgba},
    {"image",   "image:size",                           true,  image::size},

    {"menu",    "menu:new",                             true,  menu::new_entry},
    {"menu",    "menu:append",                          true,  menu::append},
    {"menu",    "menu:prepend",                         true,  menu::prepend},
    {"menu",    "menu:insert",                          true,  menu::insert},
    {"menu",    "menu:remove",                          true,  menu::remove},
    {"menu",    "menu:remove-at",                       true,  menu::remove_at},
    {"menu",    "menu:items",                           true,  menu::items},
    {"menu",    "menu:get",                             true,  menu::get},
    {"menu",    "menu:popup",                           true,  menu::popup},
    {"menu",    "menu:set-as-window-menu",              true,  menu::set_as_window_menu},
    {"menu",    "menu:text",                            true,  menu::text},
    {"menu",    "menu:set-text",                        true,  menu::set_text},
    {"menu",    "menu:is-enabled",                      true,  menu::is_enabled},
    {"menu",    "menu:set-enabled",                     true,  menu::set_enabled},
    {"menu",    "menu:is-checked",                      true,  menu::is_checked},
    {"menu",    "menu:set-checked",                     true,  menu::set_checked},

    {"path",    "path:join",                            true,  path::join},
    {"path",    "path:normalize",                       true,  path::normalize},
    {"path",    "path:resolve",                         true,  path::resolve},
    {"path",    "path:dirname",                         true,  path::dirname},
    {"path",    "path:basename",                        true,  path::basename},
    {"path",    "path:extname",                         true,  path::extname},
    {"path",    "path:is-absolute",                     true,  path::is_absolute},
    {"path",    "path:separator",                       true,  path::separator},
    {"path",    "path:delimiter",                       true,  path::delimiter},
    {"path",    "path:app-data-dir",                    true,  path::app_data_dir},
    {"path",    "path:app-local-data-dir",              true,  path::app_local_data_dir},
    {"path",    "path:app-config-dir",                  true,  path::app_config_dir},
    {"path",    "path:app-cache-dir",                   true,  path::app_cache_dir},
    {"path",    "path:app-log-dir",                     true,  path::app_log_dir},
    {"path",    "path:home-dir",                        true,  path::home_dir},
    {"path",    "path:temp-dir",                        true,  path::temp_dir},

    {"resource","resource:close",                       true,  resource::close},

    {"tray",    "tray:new",                             true,  tray::new_tray},
    {"tray",    "tray:get-by-id",                       true,  tray::get_by_id},
    {"tray",    "tray:remove-by-id",                    true,  tray::remove_by_id},
    {"tray",    "tray:set-icon",                        true,  tray::set_icon},
    {"tray",    "tray:set-menu",                        true,  tray::set_menu},
    {"tray",    "tray:set-tooltip",                     true,  tray::set_tooltip},
    {"tray",    "tray:set-title",                       true,  tray::set_title},
    {"tray",    "tray:set-visible",                     true,  tray::set_visible},
    {"tray",    "tray:set-show-menu-on-left-click",     true,  tray::set_show_menu_on_left_click},

    {"webview", "webview:list",                         true,  webview::list},
    {"webview", "webview:size",                         true,  webview::size},
    {"webview", "webview:position",                     true,  webview::position},
    {"webview", "webview:internal-toggle-devtools",     true,  webview::internal_toggle_devtools},
    {"webview", "webview:set-size",                     false, nullptr},
    {"webview", "webview:set-position",                 false, nullptr},
    {"webview", "webview:set-focus",                    false, webview::set_focus},
    {"webview", "webview:set-zoom",                     false, webview::set_zoom},
    {"webview", "webview:reload",                       false, webview::reload},
    {"webview", "webview:close",                        false, nullptr},

    {"window",  "window:list",                          true,  window::list},
    {"window",  "window:title",                         true,  window::title},
    {"window",  "window:scale-factor",                  true,  window::scale_factor},
    {"window",  "window:inner-position",                true,  window::inner_position},
    {"window",  "window:outer-position",                true,  window::outer_position},
    {"window",  "window:inner-size",                    true,  window::inner_size},
    {"window",  "window:outer-size",                    true,  window::outer_size},
    {"window",  "window:is-fullscreen",                 true,  window::is_fullscreen},
    {"window",  "window:is-minimized",                  true,  window::is_minimized},
    {"window",  "window:is-maximized",                  true,  window::is_maximized},
    {"window",  "window:is-focused",                    true,  window::is_focused},
    {"window",  "window:is-decorated",                  true,  window::is_decorated},
    {"window",  "window:is-resizable",                  true,  window::is_resizable},
    {"window",  "window:is-maximizable",                true,  window::is_maximizable},
    {"window",  "window:is-minimizable",                true,  window::is_minimizable},
    {"window",  "window:is-closable",                   true,  window::is_closable},
    {"window",  "window:is-visible",                    true,  window::is_visible},
    {"window",  "window:is-always-on-top",              true,  window::is_always_on_top},
    {"window",  "window:current-monitor",               true,  window::current_monitor},
    {"window",  "window:primary-monitor",               true,  window::primary_monitor},
    {"window",  "window:available-monitors",            true,  window::available_monitors},
    {"window",  "window:monitor-from-point",            true,  window::monitor_from_point},
    {"window",  "window:theme",                         true,  window::theme},
    {"window",  "window:internal-toggle-maximize",      true,  window::internal_toggle_maximize},
    {"window",  "window:set-title",                     false, window::set_title},
    {"window",  "window:set-size",                      false, window::set_size},
    {"window",  "window:set-position",                  false, window::set_position},
    {"window",  "window:center",                        false, window::center},
    {"window",  "window:close",                         false, window::close},
    {"window",  "window:destroy",                       false, window::destroy},
    {"window",  "window:show",                          false, window::show},
    {"window",  "window:hide",                          false, window::hide},
    {"window",  "window:minimize",                      false, window::minimize},
    {"window",  "window:unminimize",                    false, window::unminimize},
    {"window",  "window:maximize",                      false, window::maximize},
    {"window",  "window:unmaximize",                    false, window::unmaximize},
    {"window",  "window:toggle-maximize",               false, window::toggle_maximize},
    {"window",  "window:set-fullscreen",                false, window::set_fullscreen},
    {"window",  "window:set-focus",                     false, window::set_focus},
    {"window",  "window:set-resizable",                 false, window::set_resizable},
    {"window",  "window:set-decorations",               false, window::set_decorations},
    {"window",  "window:set-always-on-top",             false, window::set_always_on_top},
    {"window",  "window:set-min-size",                  false, window::set_min_size},
    {"window",  "window:set-max-size",                  false, window::set_max_size},
    {"window",  "window:start-dragging",                false, window::start_dragging},
    {"window",  "window:request-user-attention",        false, window::request_user_attention},

    // The scene file the shell was started with (scene_commands.h): granted only to a run started
    // with --scene.
    {"scene",   "scene:start-scene",                    false, scene::start_scene},

    // log:write is described for completeness; no capability of ours grants it and it has no
    // handler. log:frame-rate is granted only to a run started with --log-fps.
    {"log",     "log:write",                            true,  nullptr},
    {"log",     "log:frame-rate",                       false, log::frame_rate},
};
// clang-format on

}  // namespace

// The span takes its length from the array, so a new row needs no count changed here. It copies no
// rows: it refers to static storage, and the names in the rows refer to string literals, so the
// span, a row's address and a row's strings may be kept for the whole run. find_command() searches
// this same view when its caller passes no table.
std::span<const CommandRow> command_table() { return kCommands; }

// Compares the full name, letter case included: "window:title" finds its row, while "title" and
// "Window:Title" give nullptr, as does an empty table. A row that is found need not be runnable:
// "webview:set-size" and "log:write" are listed with a null handler, so a caller must test the
// handler before calling it. Being found says nothing about permission either, since
// in_default_set is not looked at here. With a table of the caller's own, the returned pointer
// lasts only as long as that table's storage.
const CommandRow* find_command(std::string_view name, std::span<const CommandRow> table) {
  // A scan from the front, one string comparison per row until a match. If a caller's table held a
  // name twice, the earlier row would win and the later one could not be reached. The `module`
  // field takes no part in the search, so a row whose module and name prefix disagree would still
  // be found by its name.
  const auto it = std::find_if(table.begin(), table.end(), [&](const CommandRow& c) { return c.name == name; });
  // `&*it` is the address of the row in the underlying array, not of something inside the span.
  // The span was passed by value and ends with this call, yet the pointer stays good. The end of
  // the range must be tested first, because it has no row to take an address from.
  return it == table.end() ? nullptr : &*it;
}

}  // namespace orvanta
