// run_shell on GTK 3 + WebKitGTK 4.1: one web context for the run (website data in the
// application's per-user folders, the application scheme), one AppWindow per configured window,
// and the desktop host for tray icons and menus (desktop.h).
#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/src/gtk/app_window.h"
#include "shell/src/gtk/desktop.h"
#include "shell/src/gtk/scene_download.h"
#include "shell/src/gtk/scheme.h"
#include "shell/src/shell.h"
#include "shell/src/shell_state.h"

namespace orvanta {
namespace gtk {

namespace {

// How a failure inside a callback ends the run (ShellState::fail).
void quit_main_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

constexpr std::string_view kSetupFailed = "Failed to setup app: ";
constexpr std::string_view kRunFailed = "an error occurred while running the application: ";

std::optional<std::string> environment(const char* name) {
  const char* v = std::getenv(name);
  if (v && *v) return std::string(v);
  // Without $HOME, the account database knows the home folder.
  if (std::string_view(name) == "HOME") return std::string(g_get_home_dir());
  return std::nullopt;
}

std::string shell_version() {
  return "webkitgtk " + std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
         "." + std::to_string(webkit_get_micro_version());
}

std::string working_directory() {
  // GLib prefers $PWD while it names the same folder, so a path through a link stays as given.
  char* dir = g_get_current_dir();
  std::string out = dir;
  g_free(dir);
  return out;
}

// The application's read-only files beside the executable, "<prefix>/lib/<product name>" for an
// executable in "<prefix>/bin", when that folder exists.
std::optional<std::string> resource_folder(const AppContext& context) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path folder = exe.parent_path().parent_path() / "lib" / std::string(context.config.product_name);
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder.string();
}

WebKitWebContext* make_web_context(ShellState& state) {
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", state.services.folders.app_data.c_str(),
                                      "base-cache-directory", state.services.folders.app_cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  register_app_scheme(context, *state.context.catalogue);
  install_scene_download(context, state.services);
  return context;
}

// Closes every window that is still open (after a failure), so that GTK releases them in order.
void close_all(ShellState& state) {
  while (OpenWindow* window = state.services.windows.newest()) window->native.destroy();
}

}  // namespace
}  // namespace gtk

Result<int> run_shell(const AppContext& context, SetupHook setup) {
  using namespace gtk;
  const auto setup_failed = [](std::string_view why) { return Error{std::string(kSetupFailed) + std::string(why)}; };
  if (!context.catalogue) return setup_failed("the context holds no catalogue");
  if (!gtk_init_check(nullptr, nullptr)) return setup_failed("cannot open the display");

  ShellState state{.context = context,
                   .services = {.app = app_info_of(context, shell_version()),
                                .folders = user_folders(context.config.identifier, environment),
                                .working_directory = working_directory,
                                .start_scene = context.start_scene},
                   .end_event_loop = quit_main_loop};
  GtkDesktop desktop(state);
  state.services.desktop = &desktop;
  state.services.resource_folder = resource_folder(context);
  WebKitWebContext* web_context = make_web_context(state);

  for (const WindowRecord& record : context.config.windows) {
    if (!record.create_at_startup) continue;
    auto window = AppWindow::open(state, web_context, record);
    if (!window) {
      close_all(state);
      g_object_unref(web_context);
      return setup_failed(window.message());
    }
  }
  if (setup) {
    auto ready = setup(context);
    if (!ready) {
      close_all(state);
      g_object_unref(web_context);
      return setup_failed(ready.message());
    }
  }

  if (!state.services.windows.empty()) gtk_main();

  close_all(state);
  g_object_unref(web_context);
  if (state.failure) return Error{std::string(kRunFailed) + *state.failure};
  return 0;
}

}  // namespace orvanta
