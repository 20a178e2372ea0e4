// The narrow interface between the shell's shared code and one window of a backend (GTK today,
// WebView2 later): the few primitives that only the window system can answer or carry out.
//
// Every command the page may send is built on these in shared code (window_commands.h): toggles,
// centring and the monitor under a point are derived from the status and the monitor layout, and
// the settings that a window system cannot report back (always on top, maximisable, size limits)
// are kept by the window registry (window_registry.h), not by the backend.
// Reports are in physical pixels; changes take logical pixels, as the page's commands give them.
// Shared code hands a window only finite positions and sizes within kMaxLogicalPixels and zoom
// factors within [kMinZoom, kMaxZoom], so a backend may round and scale them into an int.
// Does not: know command names, arguments, the permission grant or other windows; own the window's
// label (the registry does).
// Needs nothing beyond the standard library and result.h; implementations live in the backend's
// folder (shell/src/gtk/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta {

struct PhysicalSize {
  std::int64_t width = 0, height = 0;
};
struct PhysicalPosition {
  std::int64_t x = 0, y = 0;
};
// The largest position or size, either sign, in logical pixels that a window is given: far past
// any desktop, and still inside a 32-bit int once a backend scales it by a monitor's factor.
inline constexpr double kMaxLogicalPixels = 1'000'000;
// The zoom factors a web view is set to, by the page or by the zoom keys.
inline constexpr double kMinZoom = 0.2, kMaxZoom = 5.0;

// Whole logical pixels, as size limits take them.
struct LogicalSize {
  std::int64_t width = 0, height = 0;
};

struct MonitorInfo {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1;
};

// The monitors as the window system lists them, and which of them are the primary one and the one
// that holds (most of) the window.
struct MonitorLayout {
  std::vector<MonitorInfo> monitors;
  std::optional<std::size_t> primary;  // index into monitors; none without a primary monitor
  std::optional<std::size_t> current;  // index into monitors; none when the system cannot tell
};

enum class Theme { Light, Dark };

// What the window system reports about a window and its web view right now.
struct WindowStatus {
  std::string title;
  PhysicalSize inner_size, outer_size;  // outer: with the frame the window manager draws
  PhysicalPosition inner_position, outer_position;
  PhysicalSize webview_size;
  PhysicalPosition webview_position;  // within the window
  double scale_factor = 1;
  bool fullscreen = false, minimized = false, maximized = false, focused = false, visible = false;
};

// The on/off states that a window is put in.
enum class WindowFlag {
  Visible,
  Minimized,
  Maximized,
  Fullscreen,
  Resizable,  // by the user
  Decorated,  // the native title bar and border
  AlwaysOnTop,
  Attention,  // asks for the user's attention (the urgency hint)
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Reports.
  virtual WindowStatus status() const = 0;
  virtual MonitorLayout monitors() const = 0;
  virtual Theme theme() const = 0;

  // Changes of the window.
  virtual void set_title(std::string_view title) = 0;
  virtual void move(double x, double y) = 0;
  virtual void resize(double width, double height) = 0;  // the inner size
  virtual void set_flag(WindowFlag flag, bool on) = 0;
  // Both limits at once; none lifts a limit.
  virtual void set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) = 0;
  virtual void focus() = 0;
  virtual void start_dragging() = 0;  // a move with the pointer, as from the title bar
  virtual void close() = 0;           // as if the user closed it
  // Destroys the window at once, without asking the page. The backend removes it from the
  // registry, so the caller must not touch the window's entry afterwards.
  virtual void destroy() = 0;

  // Changes of its web view.
  // Hands a message (JSON text, page_wire.h) to the page's bridge.
  virtual void send_to_page(std::string_view message_json) = 0;
  // Opens the developer tools when closed, closes them when open (answers whether they are open
  // now); fails when the build has them off.
  virtual Result<bool> toggle_devtools() = 0;
  virtual void set_zoom(double factor) = 0;
  virtual void reload() = 0;
  virtual void focus_page() = 0;  // the keyboard focus to the web view
};

}  // namespace orvanta
