// Shell commands: what the page may ask of the shell, and the gate in front of it.
//
// The page calls a built-in command by name with JSON arguments ("window:title", {}). dispatch()
// runs it against a WindowHost, the backend's view of the calling window, only when
//   1. the call comes from the window's main frame,
//   2. the caller's origin is exactly the application origin, and
//   3. the permission grant allows the command for the window's label.
// The label and the origin come from the native side (the backend's own window and web view),
// never from the message. A refused call has no effect and answers a stable error text.
//
// Pure: no GTK, no WebKit. The backend implements WindowHost; this file owns the command table,
// the event hub, the resource table, the path helpers and the per-user folders.
// Does not: create windows, talk to the web view, or know how replies travel to the page.
// Needs nlohmann-json in the files that call dispatch (this header only forward-declares it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "permissions.h"
#include "result.h"

namespace orvanta {

// --- the command catalogue ----------------------------------------------------------------------

struct CommandInfo {
  std::string_view module;  // "window"
  std::string_view name;    // "window:title"
  bool in_default_set;      // held by "<module>:default"
};

// Every built-in command, grouped by module (defined beside the permission sets).
std::span<const CommandInfo> command_catalogue();
// The command of that exact name, or nullptr.
const CommandInfo* find_command(std::string_view name);

// --- stable texts -------------------------------------------------------------------------------

inline constexpr std::string_view kNotMainFrame = "command refused: not called from the main frame";
inline constexpr std::string_view kNotAppOrigin =
    "command refused: the caller is not at the application origin";
inline constexpr std::string_view kNotSupported = "not supported by this shell yet";
// "unknown command: <name>", "command refused: <name> is not allowed for window \"<label>\"",
// "invalid arguments for <name>: <what>".

// --- what the backend provides ------------------------------------------------------------------

struct PhysicalSize {
  std::int64_t width = 0, height = 0;
};
struct PhysicalPosition {
  std::int64_t x = 0, y = 0;
};
struct MonitorInfo {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1;
};
enum class Theme { Light, Dark };

struct AppInfo {
  std::string name, version, identifier, description, authors, shell_version;
};

// The application's per-user folders, derived from its identifier.
struct UserFolders {
  std::string app_data, app_local_data, app_config, app_cache, app_log, home, temp;
};

// Reads an environment variable; nothing when unset or empty.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// XDG base directories with their defaults under $HOME, each joined with the identifier
// ($XDG_DATA_HOME/com.quarvell.orvanta); logs under the data folder, temp from $TMPDIR or /tmp.
UserFolders user_folders(std::string_view identifier, const EnvironmentLookup& env);

// Event listeners of all windows. An event name is non-empty and made of letters, digits and
// "-/:_"; a window may remove only its own listeners.
class EventHub {
 public:
  struct Listener {
    std::uint64_t id;
    std::string window_label;
    std::string event;
  };
  static bool valid_event_name(std::string_view name);

  std::uint64_t listen(std::string_view window_label, std::string_view event);
  bool unlisten(std::string_view window_label, std::uint64_t id);
  // The listeners of `event`, of every window or only of `window_label`.
  std::vector<Listener> listeners(
      std::string_view event, std::optional<std::string_view> window_label = std::nullopt) const;

 private:
  std::uint64_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

// Shell objects handed to the page by number (images, menus, tray icons once they exist).
class ResourceTable {
 public:
  using Closer = std::function<void()>;
  std::uint32_t add(Closer on_close);
  // Runs the resource's closer and forgets it; false when no resource has that id.
  bool close(std::uint32_t id);
  std::size_t size() const { return resources_.size(); }

 private:
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, Closer> resources_;
};

// The backend's side of one window and its web view, plus the application-wide services that a
// command may reach. Sizes and positions are physical pixels; setters take logical pixels.
class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Application-wide.
  virtual const AppInfo& app_info() const = 0;
  virtual const UserFolders& folders() const = 0;
  virtual std::string working_directory() const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual EventHub& events() = 0;
  virtual ResourceTable& resources() = 0;
  // Hands `payload_json` to listener `listener` in the page of window `window_label`.
  virtual void deliver_event(std::string_view window_label, std::uint64_t listener,
                             std::string_view event, const std::string& payload_json) = 0;

  // Window queries.
  virtual std::string title() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual double scale_factor() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual std::vector<MonitorInfo> monitors() const = 0;
  virtual std::optional<MonitorInfo> current_monitor() const = 0;
  virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  virtual std::optional<MonitorInfo> monitor_from_point(double x, double y) const = 0;
  virtual Theme theme() const = 0;

  // Window changes.
  virtual void toggle_maximize() = 0;
  virtual void set_title(std::string_view title) = 0;
  virtual void set_inner_size(double width, double height) = 0;
  virtual void set_position(double x, double y) = 0;
  virtual void center() = 0;
  virtual void close() = 0;    // as if the user closed it
  virtual void destroy() = 0;  // without asking the page
  virtual void set_visible(bool visible) = 0;
  virtual void set_minimized(bool minimized) = 0;
  virtual void set_maximized(bool maximized) = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void focus() = 0;
  virtual void set_resizable(bool resizable) = 0;
  virtual void set_decorated(bool decorated) = 0;
  virtual void set_always_on_top(bool on_top) = 0;
  virtual void set_min_size(std::optional<PhysicalSize> logical) = 0;
  virtual void set_max_size(std::optional<PhysicalSize> logical) = 0;
  virtual void start_dragging() = 0;
  virtual void request_user_attention(bool urgent) = 0;

  // The window's web view.
  virtual std::vector<std::string> webview_labels() const = 0;
  virtual PhysicalSize webview_size() const = 0;
  virtual PhysicalPosition webview_position() const = 0;  // within the window
  // Opens the developer tools when closed, closes them when open; fails when the build has them
  // off.
  virtual Result<bool> toggle_devtools() = 0;
  virtual void set_zoom(double factor) = 0;
  virtual void reload() = 0;
  virtual void focus_webview() = 0;
};

// --- the gate and the dispatcher ----------------------------------------------------------------

struct CallerInfo {
  std::string window_label;  // the native window's label
  bool is_main_frame = false;
  std::string origin;  // of the web view's current page, "orvanta://localhost"
};

// Runs `command` for `caller` if the gate lets it through (see the contract above).
Result<nlohmann::json> dispatch(const PermissionGrant& grant, WindowHost& host,
                                const CallerInfo& caller, std::string_view command,
                                const nlohmann::json& args);

// The page channel's wire format, shared by every backend. A message is the JSON text
// {"command": "window:title", "args": {...}, "mainFrame": true}; the answer is the JSON text
// {"ok": true, "value": ...} or {"ok": false, "error": "<stable text>"}. The caller's origin is
// taken from `page_uri`, the web view's current address as the native side knows it. A message
// nested deeper than kMaxMessageDepth (json_nesting.h) is malformed.
std::string answer_page_message(const PermissionGrant& grant, WindowHost& host,
                                std::string_view window_label, std::string_view page_uri,
                                std::string_view message_json);
inline constexpr std::string_view kMalformedMessage = "malformed message";

// "scheme://host[:port]" of an absolute URI (scheme and host lower-cased), or "" when the URI
// has no authority. Used for both the caller's origin and navigation checks.
std::string origin_of(std::string_view uri);

// POSIX path helpers behind the "path:" commands, after Node's path.posix (dirname also drops
// the separators that end the folder part: dirname("a//b") is "a").
namespace path_ops {
std::string normalize(std::string_view path);
std::string join(std::span<const std::string> parts);
std::string resolve(std::span<const std::string> parts, std::string_view working_directory);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view suffix = {});
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);
}  // namespace path_ops

}  // namespace orvanta
