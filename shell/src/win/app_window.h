// One application window on Win32: a top-level HWND holding one web view (web_view_host.h), built
// from a WindowRecord, and its NativeWindow primitives, on which the shared commands run.
//
// The window opens at its record's inner size in logical pixels, scaled by the system's DPI (the
// process is per-monitor DPI aware, so the system does not stretch it), placed by the system
// unless the record centres it, titled in UTF-16, with the program's icon (resource 32512). It
// follows a change of monitor DPI as the system suggests.
// The window owns itself: it is registered in the run's window registry once built, and is
// removed from it and freed when its HWND is destroyed; the message loop ends when the last
// window is gone.
// Does not: decide what a command does (window_commands.h), or keep the settings that the page
// asks for (the registry's entry does).
// Main thread only. Needs Windows 10 1703 or later (per-monitor DPI v2).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "common/result.h"
#include "shell/src/context.h"
#include "shell/src/native_window.h"
#include "shell/src/shell_state.h"
#include "shell/src/win/web_view_host.h"
#include "shell/src/window_registry.h"

namespace orvanta::win {

inline constexpr const wchar_t* kWindowClass = L"orvanta.window";
// IDI_APPLICATION: the program's icon group in its resources (shell/windows/orvanta.rc).
inline constexpr int kAppIconId = 32512;

// Registers the window class once per run; false when the system refuses it.
bool register_window_class(HINSTANCE instance);

class AppWindow final : public NativeWindow {
 public:
  // Creates the window and starts its web view, registers it, and shows it when the record says
  // visible. The error text is the reason (the caller adds its prefix).
  static Result<AppWindow*> open(ShellState& state, const WindowRecord& record,
                                 WebViewFactory make_web_view = create_web_view_host);

  OpenWindow& entry() const { return *entry_; }
  ShellState& state() const { return state_; }
  HWND hwnd() const { return hwnd_; }
  // Nothing while the web view is still being created.
  bool web_view_ready() const { return view_ && view_->ready(); }

  // NativeWindow.
  WindowStatus status() const override;
  MonitorLayout monitors() const override;
  Theme theme() const override;
  void set_title(std::string_view title) override;
  void move(double x, double y) override;
  void resize(double width, double height) override;
  void set_flag(WindowFlag flag, bool on) override;
  void set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) override;
  void focus() override;
  void start_dragging() override;
  void close() override;
  void destroy() override;
  void send_to_page(std::string_view message_json) override;
  Result<bool> toggle_devtools() override;
  void set_zoom(double factor) override;
  void reload() override;
  void focus_page() override;

 private:
  explicit AppWindow(ShellState& state) : state_(state) {}
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT message, WPARAM wp, LPARAM lp);
  double scale() const;
  void set_style_bits(LONG_PTR bits, bool on);
  void set_fullscreen(bool on);

  ShellState& state_;
  OpenWindow* entry_ = nullptr;  // set once the window is registered
  HWND hwnd_ = nullptr;
  std::unique_ptr<WebViewHost> view_;
  std::optional<LogicalSize> min_size_, max_size_;
  bool fullscreen_ = false;
  LONG_PTR windowed_style_ = 0;  // style and placement to go back to after full screen
  RECT windowed_rect_{};
};

}  // namespace orvanta::win
