/*
 * Opens a top-level Win32 window around a web view and carries out the shell's requests on it.
 * open() creates the window, ties the object to its handle, registers it and then makes the view;
 * from then on procedure() passes messages to handle() until WM_NCDESTROY unregisters the window
 * and frees the object. Sizes and positions are requested in logical pixels and scaled by the
 * window's DPI, while status() reports physical ones. Most state is read back from the system, but
 * full screen and the size limits are remembered here.
 */
#include "shell/src/win/app_window.h"

#include <shellscalingapi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "shell/src/win/utf16.h"

namespace orvanta::win {
namespace {

// Windows counts 96 DPI as a scale of 1, so 144 DPI is a scale of 1.5.
constexpr double kBaseDpi = 96.0;

int to_int(double v) { return static_cast<int>(std::lround(v)); }
std::int64_t width_of(const RECT& r) { return r.right - r.left; }
std::int64_t height_of(const RECT& r) { return r.bottom - r.top; }

DWORD style_of(const WindowRecord& record) {
  // The undecorated style has no sizing frame or maximize box to begin with, so removing those
  // bits below changes nothing for it.
  DWORD style = record.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
  if (!record.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  // A window that cannot be resized gets no maximize box, even if the record allows maximizing.
  if (!record.maximizable || !record.resizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!record.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  return style;
}

DWORD ex_style_of(const WindowRecord& record) {
  DWORD ex = 0;
  if (record.always_on_top) ex |= WS_EX_TOPMOST;
  // A tool window gets no taskbar button.
  if (record.skip_taskbar) ex |= WS_EX_TOOLWINDOW;
  // Dropped files go to the web view, which takes them itself (web_view_host.h), not the window.
  return ex;
}

// The outer rectangle of a window whose client area is `inner` physical pixels, at `dpi`.
SIZE outer_for(SIZE inner, DWORD style, DWORD ex_style, UINT dpi) {
  // The call grows the rectangle outwards from the client area, so left and top can turn negative;
  // the size is therefore taken as a difference. FALSE means the window has no menu bar.
  RECT r{0, 0, inner.cx, inner.cy};
  AdjustWindowRectExForDpi(&r, style, FALSE, ex_style, dpi);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

UINT monitor_dpi(HMONITOR monitor) {
  UINT x = 0, y = 0;
  // Falls back to the system's DPI, so that the scale computed from the result is not zero.
  if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) != S_OK || x == 0) return GetDpiForSystem();
  return x;
}

HICON app_icon(HINSTANCE instance, int size) {
  // With LR_SHARED the system owns the icon, so it must not be destroyed by the caller.
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kAppIconId), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

bool register_window_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProcW;  // each window installs its own procedure once it exists
  wc.hInstance = instance;
  wc.hIcon = app_icon(instance, GetSystemMetrics(SM_CXICON));
  wc.hIconSm = app_icon(instance, GetSystemMetrics(SM_CXSMICON));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  // A class that is already registered counts as success, so calling this again does no harm.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The window owns itself: the pointer returned stays valid until WM_NCDESTROY deletes the object,
// and the caller must not delete it.
Result<AppWindow*> AppWindow::open(ShellState& state, const WindowRecord& record, WebViewFactory make_web_view) {
  // A refused record returns here, before anything has been created that would need undoing.
  if (auto allowed = check_new_window(state.services.windows, record); !allowed) return allowed.error();

  const DWORD style = style_of(record);
  const DWORD ex_style = ex_style_of(record);
  // The window's own monitor is not known until the window exists, so the first size uses the
  // system's DPI: a width of 800 at 144 DPI becomes 1200 pixels.
  const UINT system_dpi = GetDpiForSystem();
  const SIZE inner{to_int(record.width * system_dpi / kBaseDpi), to_int(record.height * system_dpi / kBaseDpi)};
  const SIZE outer = outer_for(inner, style, ex_style, system_dpi);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (record.center) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area leaves out the taskbar. With a work area 1920 wide starting at 0 and an outer
    // width of 1216, x is 352.
    x = work.left + (static_cast<int>(width_of(work)) - outer.cx) / 2;
    y = work.top + (static_cast<int>(height_of(work)) - outer.cy) / 2;
  }

  auto* self = new AppWindow(state);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring title = widen(record.title);
  // Messages sent during creation go to the class's default procedure, so handle() does not run
  // before hwnd_ is set.
  HWND hwnd = CreateWindowExW(ex_style, kWindowClass, title.c_str(), style, x, y, outer.cx, outer.cy, nullptr,
                              nullptr, instance, nullptr);
  if (!hwnd) {
    // Read at once, because later calls may overwrite the thread's last error.
    const DWORD err = GetLastError();
    delete self;
    return Error{"window \"" + std::string(record.label) + "\" cannot be created: " +
                 std::system_category().message(static_cast<int>(err))};
  }
  self->hwnd_ = hwnd;
  // The object pointer is stored before the procedure is swapped, since procedure() looks it up
  // for each message.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AppWindow::procedure));
  // This greys the Close command for the user only; close() posts WM_CLOSE itself and does not go
  // through the menu.
  if (!record.closable) EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

  // The system placed the window on a monitor whose DPI may differ from the system's: keep the
  // logical size there.
  if (const UINT dpi = GetDpiForWindow(hwnd); dpi != system_dpi && dpi != 0) {
    const SIZE here = outer_for({to_int(record.width * dpi / kBaseDpi), to_int(record.height * dpi / kBaseDpi)}, style,
                                ex_style, dpi);
    SetWindowPos(hwnd, nullptr, 0, 0, here.cx, here.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Registered before the view is made, so that when the view fails, WM_NCDESTROY finds the entry
  // and removes it.
  self->entry_ = &state.services.windows.add(std::string(record.label), *self, settings_of(record));
  auto view = make_web_view(*self, record);
  if (!view) {
    // After this call self is freed, so only the view's error may still be used.
    DestroyWindow(hwnd);  // removes the entry and frees the window
    return view.error();
  }
  // Until this line view_ is empty, which is why the message handlers test it.
  self->view_ = std::move(*view);

  // Done before the window is shown, so it first appears at its full size.
  if (record.fullscreen) self->set_fullscreen(true);
  if (record.visible) {
    // Maximized wins over the focus choice; otherwise a window that should not take focus is shown
    // without being activated.
    ShowWindow(hwnd, record.maximized ? SW_SHOWMAXIMIZED : (record.focus ? SW_SHOW : SW_SHOWNOACTIVATE));
    UpdateWindow(hwnd);
    if (record.focus) SetForegroundWindow(hwnd);
  }
  return self;
}

LRESULT CALLBACK AppWindow::procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<AppWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Before the pointer is stored, and again after WM_NCDESTROY has cleared it, messages get the
  // default treatment.
  if (!self) return DefWindowProcW(hwnd, message, wp, lp);
  LRESULT result = 0;
  bool handled = false;
  // The handler may free self, so after this call only local values are read. If the body does not
  // reach its end, handled stays false and the default procedure answers.
  guarded(self->state_, [&] {
    result = self->handle(message, wp, lp);
    handled = true;
  });
  return handled ? result : DefWindowProcW(hwnd, message, wp, lp);
}

LRESULT AppWindow::handle(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_SIZE:
      // A minimized window has no useful client area, so the view keeps its last size.
      if (view_ && wp != SIZE_MINIMIZED) {
        RECT client;
        GetClientRect(hwnd_, &client);
        view_->fit(client);
      }
      return 0;
    case WM_DPICHANGED: {
      // The system proposes a rectangle suited to the new DPI; taking it keeps the window's
      // apparent size when it moves between monitors.
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, static_cast<int>(width_of(*suggested)),
                   static_cast<int>(height_of(*suggested)), SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // The limits are kept as logical client sizes and converted at each request, because DPI and
    // frame may have changed since they were set. A limit that is not set leaves the system's own
    // value in place.
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
      const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
      const UINT dpi = GetDpiForWindow(hwnd_);
      const auto physical = [&](const LogicalSize& s) {
        return outer_for({to_int(static_cast<double>(s.width) * dpi / kBaseDpi),
                          to_int(static_cast<double>(s.height) * dpi / kBaseDpi)},
                         style, ex_style, dpi);
      };
      if (min_size_) {
        const SIZE s = physical(*min_size_);
        info->ptMinTrackSize = {s.cx, s.cy};
      }
      if (max_size_) {
        const SIZE s = physical(*max_size_);
        info->ptMaxTrackSize = {s.cx, s.cy};
      }
      return 0;
    }
    case WM_SETFOCUS:
      // Passes the keyboard on to the web view, so that typing reaches the page.
      if (view_) view_->focus();
      return 0;
    // The last message a window gets. The entry goes first, so that the emptiness test counts only
    // the other windows; the default procedure still needs hwnd_, so it runs before the delete.
    // After the delete only local values are used, and the last window to go ends the message
    // loop.
    case WM_NCDESTROY: {
      auto& windows = state_.services.windows;
      if (entry_) windows.remove(*entry_);
      const bool last = windows.empty();
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      const LRESULT r = DefWindowProcW(hwnd_, message, wp, lp);
      delete this;
      if (last) PostQuitMessage(0);
      return r;
    }
    default:
      return DefWindowProcW(hwnd_, message, wp, lp);
  }
}

double AppWindow::scale() const {
  const UINT dpi = GetDpiForWindow(hwnd_);
  // GetDpiForWindow gives 0 on failure; the system's DPI then stands in.
  return (dpi ? dpi : GetDpiForSystem()) / kBaseDpi;
}

// --- reports ------------------------------------------------------------------------------------

WindowStatus AppWindow::status() const {
  WindowStatus s;
  const int length = GetWindowTextLengthW(hwnd_);
  // One extra character for the terminating zero that GetWindowTextW writes; it is cut off again
  // below.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd_, title.data(), length + 1);
  title.resize(static_cast<std::size_t>(length));
  s.title = narrow(title);
  s.scale_factor = scale();

  RECT client{}, outer{};
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &outer);
  // The client area's own corner, mapped to the screen, gives the inner position; the outer
  // rectangle includes the frame.
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  s.inner_size = {width_of(client), height_of(client)};
  s.inner_position = {origin.x, origin.y};
  s.outer_size = {width_of(outer), height_of(outer)};
  s.outer_position = {outer.left, outer.top};
  // The web view fills the client area.
  s.webview_size = s.inner_size;
  s.webview_position = {0, 0};

  // The system has no full-screen state to ask for, so this one comes from the member that
  // set_fullscreen keeps.
  s.fullscreen = fullscreen_;
  s.minimized = IsIconic(hwnd_) != 0;
  s.maximized = IsZoomed(hwnd_) != 0;
  s.focused = GetForegroundWindow() == hwnd_;
  s.visible = IsWindowVisible(hwnd_) != 0;
  return s;
}

namespace {

// Carried through the enumeration's LPARAM: the list being built, and the window's monitor to
// compare each one with.
struct MonitorWalk {
  MonitorLayout layout;
  HMONITOR current;
};

BOOL CALLBACK list_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& walk = *reinterpret_cast<MonitorWalk*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  // TRUE continues the enumeration. A monitor that cannot be read is left out and uses up no
  // index, because the index is taken from the list's length.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  MonitorInfo m;
  m.name = narrow(info.szDevice);
  m.position = {info.rcMonitor.left, info.rcMonitor.top};
  m.size = {width_of(info.rcMonitor), height_of(info.rcMonitor)};
  m.scale_factor = monitor_dpi(monitor) / kBaseDpi;
  const std::size_t index = walk.layout.monitors.size();
  walk.layout.monitors.push_back(std::move(m));
  if (info.dwFlags & MONITORINFOF_PRIMARY) walk.layout.primary = index;
  if (monitor == walk.current) walk.layout.current = index;
  return TRUE;
}

}  // namespace

MonitorLayout AppWindow::monitors() const {
  // The nearest monitor is used, so a window lying outside all screens still gets one. The walk is
  // filled in before EnumDisplayMonitors returns, so passing a local by address is sound.
  MonitorWalk walk{{}, MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST)};
  EnumDisplayMonitors(nullptr, nullptr, list_monitor, reinterpret_cast<LPARAM>(&walk));
  return walk.layout;
}

Theme AppWindow::theme() const {
  // The apps' colour mode as the user set it in Settings: 0 is dark; light when unset.
  DWORD light = 1, size = sizeof light;
  RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return light == 0 ? Theme::Dark : Theme::Light;
}

// --- window changes -----------------------------------------------------------------------------

void AppWindow::set_title(std::string_view title) { SetWindowTextW(hwnd_, widen(title).c_str()); }

// Positions and sizes come within kMaxLogicalPixels (native_window.h): scaled, they fit an int.
void AppWindow::move(double x, double y) {
  // At a scale of 1.5, a logical position of 100 becomes 150 physical pixels. It places the outer
  // corner, not the client area.
  const double k = scale();
  SetWindowPos(hwnd_, nullptr, to_int(x * k), to_int(y * k), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AppWindow::resize(double width, double height) {
  const double k = scale();
  // At least one pixel each way, so a tiny request cannot round down to zero.
  const SIZE inner{std::max(1, to_int(width * k)), std::max(1, to_int(height * k))};
  // The frame is measured from the current styles, which set_flag may have changed since the
  // window was opened.
  const SIZE outer = outer_for(inner, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), GetDpiForWindow(hwnd_));
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AppWindow::set_style_bits(LONG_PTR bits, bool on) {
  LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  style = on ? (style | bits) : (style & ~bits);
  SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  // A new frame takes effect only once the system recomputes it.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void AppWindow::set_fullscreen(bool on) {
  // Without this test, a second request to turn full screen on would save the full-screen style
  // and rectangle as the ones to go back to.
  if (on == fullscreen_) return;
  if (on) {
    windowed_style_ = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    GetWindowRect(hwnd_, &windowed_rect_);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
    // Removes the title bar and frame, so that the client area can cover the monitor.
    SetWindowLongPtrW(hwnd_, GWL_STYLE, (windowed_style_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
    // The whole monitor, including the part the taskbar takes.
    const RECT& m = info.rcMonitor;
    SetWindowPos(hwnd_, HWND_TOP, m.left, m.top, static_cast<int>(width_of(m)), static_cast<int>(height_of(m)),
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    // The style goes back before the rectangle, so that the frame recomputed by SetWindowPos is
    // the windowed one.
    SetWindowLongPtrW(hwnd_, GWL_STYLE, windowed_style_);
    const RECT& r = windowed_rect_;
    SetWindowPos(hwnd_, nullptr, r.left, r.top, static_cast<int>(width_of(r)), static_cast<int>(height_of(r)),
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
  fullscreen_ = on;
}

void AppWindow::set_flag(WindowFlag flag, bool on) {
  switch (flag) {
    case WindowFlag::Visible: ShowWindow(hwnd_, on ? SW_SHOW : SW_HIDE); return;
    case WindowFlag::Minimized: ShowWindow(hwnd_, on ? SW_MINIMIZE : SW_RESTORE); return;
    case WindowFlag::Maximized: ShowWindow(hwnd_, on ? SW_MAXIMIZE : SW_RESTORE); return;
    case WindowFlag::Fullscreen: set_fullscreen(on); return;
    case WindowFlag::Resizable: set_style_bits(WS_THICKFRAME | WS_MAXIMIZEBOX, on); return;
    case WindowFlag::Decorated: set_style_bits(WS_CAPTION | WS_THICKFRAME, on); return;
    case WindowFlag::AlwaysOnTop:
      // Staying on top is a matter of window order, so this call leaves out SWP_NOZORDER, which
      // would make it ignore the new place.
      SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    case WindowFlag::Attention: {
      // When on, caption and taskbar button flash until the window comes to the foreground; when
      // off, flashing stops.
      FLASHWINFO flash{sizeof flash, hwnd_, on ? DWORD{FLASHW_ALL | FLASHW_TIMERNOFG} : DWORD{FLASHW_STOP}, 0, 0};
      FlashWindowEx(&flash);
      return;
    }
  }
}

// Replaces both limits together; an empty one lifts that limit.
void AppWindow::set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) {
  min_size_ = min;
  max_size_ = max;
  // The system asks for the limits (WM_GETMINMAXINFO) when the size changes: make it ask now.
  RECT r;
  GetWindowRect(hwnd_, &r);
  SetWindowPos(hwnd_, nullptr, 0, 0, static_cast<int>(width_of(r)), static_cast<int>(height_of(r)),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AppWindow::focus() {
  // Bringing a minimized window to the foreground does not restore it, so that comes first.
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
}

void AppWindow::start_dragging() {
  // As if the title bar had been pressed: the system runs the move loop until the button is up.
  ReleaseCapture();
  // Sent, not posted, so this call returns only when the move loop has ended.
  SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Posted, so the call returns at once and the window handles the request on a later turn of the
// message loop.
void AppWindow::close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
// Takes effect before it returns: WM_NCDESTROY deletes this object during the call, so the caller
// must not use it afterwards.
void AppWindow::destroy() { DestroyWindow(hwnd_); }

// --- the web view -------------------------------------------------------------------------------

void AppWindow::send_to_page(std::string_view message_json) {
  // A message sent before the view is ready is dropped here, not queued.
  if (web_view_ready()) view_->send_to_page(message_json);
}

Result<bool> AppWindow::toggle_devtools() {
  // This request has a result to give, so it reports a view that is not ready; the calls that
  // return nothing simply do nothing then.
  if (!web_view_ready()) return Error{ErrorCode::Unsupported, "the web view is not ready"};
  return view_->toggle_devtools();
}

void AppWindow::set_zoom(double factor) {
  if (web_view_ready()) view_->set_zoom(factor);
}
void AppWindow::reload() {
  if (web_view_ready()) view_->reload();
}
void AppWindow::focus_page() {
  if (web_view_ready()) view_->focus();
}

}  // namespace orvanta::win
