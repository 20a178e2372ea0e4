#include "app_window.h"

#include <algorithm>
#include <cmath>

#include "bridge.h"
#include "navigation.h"
#include "origin.h"

namespace orvanta::gtk {
namespace {

std::int64_t scaled(double logical, double scale) {
  return static_cast<std::int64_t>(std::lround(logical * scale));
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  // The icon's bytes are constants of the executable: no copy, nothing to free.
  GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

bool window_state_has(GtkWindow* window, GdkWindowState flag) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & flag) != 0;
}

}  // namespace

AppWindow::AppWindow(ShellState& state, const WindowRecord& record)
    : state_(state),
      label_(record.label),
      maximizable_(record.maximizable),
      minimizable_(record.minimizable),
      always_on_top_(record.always_on_top) {}

AppWindow::~AppWindow() {
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
}

Result<AppWindow*> AppWindow::open(ShellState& state, WebKitWebContext* web_context,
                                   const WindowRecord& record) {
  if (record.label.empty()) return Error{"a window needs a label"};
  if (state.window(record.label))
    return Error{"a window labelled \"" + std::string(record.label) + "\" is already open"};
  if (!(record.width > 0) || !(record.height > 0)) {
    return Error{"window \"" + std::string(record.label) + "\" has no size"};
  }

  auto* self = new AppWindow(state, record);
  self->content_ = webkit_user_content_manager_new();
  if (!install_bridge(*self, self->content_)) {
    delete self;
    return Error{"the command channel of window \"" + std::string(record.label) +
                 "\" cannot be registered"};
  }

  WebKitSettings* settings = webkit_settings_new();
#ifndef NDEBUG
  // Developer tools (and the page's console on stdout) are the debug build's default only.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, TRUE);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", self->content_,
      "settings", settings, "is-ephemeral", record.incognito ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  self->view_ = view;
  install_navigation_policy(view);
  if (record.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = GTK_WINDOW(window);
  gtk_window_set_title(self->window_, std::string(record.title).c_str());
  gtk_window_set_default_size(self->window_, static_cast<int>(std::lround(record.width)),
                              static_cast<int>(std::lround(record.height)));
  gtk_window_set_resizable(self->window_, record.resizable);
  gtk_window_set_decorated(self->window_, record.decorations);
  gtk_window_set_deletable(self->window_, record.closable);
  gtk_window_set_position(self->window_, record.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_keep_above(self->window_, record.always_on_top);
  gtk_window_set_keep_below(self->window_, record.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(self->window_, record.skip_taskbar);
  gtk_window_set_focus_on_map(self->window_, record.focus);
  if (record.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
      gtk_widget_set_visual(window, rgba);
    }
    gtk_widget_set_app_paintable(window, TRUE);
  }
  if (GdkPixbuf* icon = icon_pixbuf(state.context.icon)) {
    gtk_window_set_icon(self->window_, icon);
    g_object_unref(icon);
  }
  if (!record.drag_drop) gtk_drag_dest_unset(GTK_WIDGET(view));
  // WebKitGTK binds no zoom keys of its own: with zoom hot keys off (our window) there is nothing
  // to switch off, and the keys exist only when a record asks for them.
  if (record.zoom_hotkeys) {
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_zoom_key), self);
  }
  if (record.maximized) gtk_window_maximize(self->window_);
  if (record.fullscreen) gtk_window_fullscreen(self->window_);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self);
  state.windows.push_back(self);

  webkit_web_view_load_uri(view, start_url(record.start_page).c_str());
  gtk_widget_show(GTK_WIDGET(view));
  if (record.visible) {
    gtk_widget_show(window);
    if (record.focus) gtk_window_present(self->window_);
  }
  return self;
}

void AppWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  auto& windows = self->state_.windows;
  windows.erase(std::remove(windows.begin(), windows.end(), self), windows.end());
  const bool last = windows.empty();
  delete self;
  if (last && gtk_main_level() > 0) gtk_main_quit();
}

gboolean AppWindow::on_zoom_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  const double zoom = webkit_web_view_get_zoom_level(self->view_);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      webkit_web_view_set_zoom_level(self->view_, std::min(zoom * 1.2, 5.0));
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      webkit_web_view_set_zoom_level(self->view_, std::max(zoom / 1.2, 0.2));
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      webkit_web_view_set_zoom_level(self->view_, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

// --- application-wide ---------------------------------------------------------------------------

std::string AppWindow::working_directory() const {
  char* dir = g_get_current_dir();
  std::string out = dir;
  g_free(dir);
  return out;
}

std::vector<std::string> AppWindow::window_labels() const {
  std::vector<std::string> labels;
  for (const AppWindow* w : state_.windows) labels.push_back(w->label_);
  return labels;
}

void AppWindow::deliver_event(std::string_view window_label, std::uint64_t listener,
                              std::string_view event, const std::string& payload_json) {
  if (AppWindow* target = state_.window(window_label)) {
    deliver_to_page(target->view_, listener, event, payload_json);
  }
}

// --- window queries -----------------------------------------------------------------------------

std::string AppWindow::title() const {
  const char* t = gtk_window_get_title(window_);
  return t ? t : "";
}

double AppWindow::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

PhysicalSize AppWindow::inner_size() const {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  const double s = scale_factor();
  return {scaled(w, s), scaled(h, s)};
}

PhysicalSize AppWindow::outer_size() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  const double s = scale_factor();
  return {scaled(frame.width, s), scaled(frame.height, s)};
}

PhysicalPosition AppWindow::inner_position() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  int x = 0, y = 0;
  if (gdk) gdk_window_get_origin(gdk, &x, &y);
  const double s = scale_factor();
  return {scaled(x, s), scaled(y, s)};
}

PhysicalPosition AppWindow::outer_position() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return inner_position();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  const double s = scale_factor();
  return {scaled(frame.x, s), scaled(frame.y, s)};
}

bool AppWindow::is_fullscreen() const {
  return window_state_has(window_, GDK_WINDOW_STATE_FULLSCREEN);
}
bool AppWindow::is_minimized() const {
  return window_state_has(window_, GDK_WINDOW_STATE_ICONIFIED);
}
bool AppWindow::is_maximized() const { return gtk_window_is_maximized(window_); }
bool AppWindow::is_focused() const { return gtk_window_is_active(window_); }
bool AppWindow::is_decorated() const { return gtk_window_get_decorated(window_); }
bool AppWindow::is_resizable() const { return gtk_window_get_resizable(window_); }
bool AppWindow::is_closable() const { return gtk_window_get_deletable(window_); }
bool AppWindow::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }

MonitorInfo AppWindow::describe(GdkMonitor* monitor, int index) const {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  const double s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  MonitorInfo info;
  info.name = model && *model ? model : "monitor " + std::to_string(index);
  info.position = {scaled(g.x, s), scaled(g.y, s)};
  info.size = {scaled(g.width, s), scaled(g.height, s)};
  info.scale_factor = s;
  return info;
}

std::vector<MonitorInfo> AppWindow::monitors() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<MonitorInfo> out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) out.push_back(describe(gdk_display_get_monitor(display, i), i));
  return out;
}

std::optional<MonitorInfo> AppWindow::primary_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // X servers without RandR primary output (Xvfb among them) name none: take the first.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (!primary && gdk_display_get_n_monitors(display) > 0)
    primary = gdk_display_get_monitor(display, 0);
  if (!primary) return std::nullopt;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (gdk_display_get_monitor(display, i) == primary) return describe(primary, i);
  }
  return describe(primary, 0);
}

std::optional<MonitorInfo> AppWindow::current_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return primary_monitor();
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return describe(monitor, i);
  }
  return primary_monitor();
}

std::optional<MonitorInfo> AppWindow::monitor_from_point(double x, double y) const {
  for (const auto& m : monitors()) {
    if (x >= m.position.x && y >= m.position.y && x < m.position.x + m.size.width &&
        y < m.position.y + m.size.height) {
      return m;
    }
  }
  return std::nullopt;
}

Theme AppWindow::theme() const {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // Themes name their dark variant "<name>-dark" or "<name>:dark".
  bool dark = prefer_dark;
  if (name) {
    char* lower = g_ascii_strdown(name, -1);
    dark = dark || g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark");
    g_free(lower);
    g_free(name);
  }
  return dark ? Theme::Dark : Theme::Light;
}

// --- window changes -----------------------------------------------------------------------------

void AppWindow::toggle_maximize() {
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

void AppWindow::set_title(std::string_view title) {
  gtk_window_set_title(window_, std::string(title).c_str());
}

void AppWindow::set_inner_size(double width, double height) {
  gtk_window_resize(window_, std::max(1, static_cast<int>(std::lround(width))),
                    std::max(1, static_cast<int>(std::lround(height))));
}

void AppWindow::set_position(double x, double y) {
  gtk_window_move(window_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void AppWindow::center() {
  const auto monitor = current_monitor();
  if (!monitor) return;
  const double s = monitor->scale_factor;
  const PhysicalSize outer = outer_size();
  gtk_window_move(
      window_,
      static_cast<int>((monitor->position.x + (monitor->size.width - outer.width) / 2) / s),
      static_cast<int>((monitor->position.y + (monitor->size.height - outer.height) / 2) / s));
}

void AppWindow::close() { gtk_window_close(window_); }
void AppWindow::destroy() { gtk_widget_destroy(GTK_WIDGET(window_)); }

void AppWindow::set_visible(bool visible) {
  if (visible) {
    gtk_widget_show(GTK_WIDGET(window_));
  } else {
    gtk_widget_hide(GTK_WIDGET(window_));
  }
}

void AppWindow::set_minimized(bool minimized) {
  if (minimized) {
    gtk_window_iconify(window_);
  } else {
    gtk_window_deiconify(window_);
  }
}

void AppWindow::set_maximized(bool maximized) {
  if (maximized) {
    gtk_window_maximize(window_);
  } else {
    gtk_window_unmaximize(window_);
  }
}

void AppWindow::set_fullscreen(bool fullscreen) {
  if (fullscreen) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

void AppWindow::focus() { gtk_window_present(window_); }
void AppWindow::set_resizable(bool resizable) { gtk_window_set_resizable(window_, resizable); }
void AppWindow::set_decorated(bool decorated) { gtk_window_set_decorated(window_, decorated); }

void AppWindow::set_always_on_top(bool on_top) {
  always_on_top_ = on_top;
  gtk_window_set_keep_above(window_, on_top);
}

void AppWindow::apply_size_hints() {
  GdkGeometry geometry{};
  int mask = 0;
  if (min_size_) {
    geometry.min_width = static_cast<int>(min_size_->width);
    geometry.min_height = static_cast<int>(min_size_->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_) {
    geometry.max_width = static_cast<int>(max_size_->width);
    geometry.max_height = static_cast<int>(max_size_->height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

void AppWindow::set_min_size(std::optional<PhysicalSize> logical) {
  min_size_ = logical;
  apply_size_hints();
}

void AppWindow::set_max_size(std::optional<PhysicalSize> logical) {
  max_size_ = logical;
  apply_size_hints();
}

void AppWindow::start_dragging() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

void AppWindow::request_user_attention(bool urgent) {
  gtk_window_set_urgency_hint(window_, urgent);
}

// --- the web view -------------------------------------------------------------------------------

PhysicalSize AppWindow::webview_size() const {
  const double s = scale_factor();
  return {scaled(gtk_widget_get_allocated_width(GTK_WIDGET(view_)), s),
          scaled(gtk_widget_get_allocated_height(GTK_WIDGET(view_)), s)};
}

PhysicalPosition AppWindow::webview_position() const {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(view_), GTK_WIDGET(window_), 0, 0, &x, &y);
  const double s = scale_factor();
  return {scaled(x, s), scaled(y, s)};
}

Result<bool> AppWindow::toggle_devtools() {
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_))) {
    return Error{"developer tools are not enabled in this build"};
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  // The inspector has a web view of its own only while it is open.
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
    return false;
  }
  webkit_web_inspector_show(inspector);
  return true;
}

void AppWindow::set_zoom(double factor) { webkit_web_view_set_zoom_level(view_, factor); }
void AppWindow::reload() { webkit_web_view_reload(view_); }
void AppWindow::focus_webview() { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

}  // namespace orvanta::gtk
