/*
 * Builds a top-level GTK window around one WebKit web view and carries out window, menu and web
 * view requests on it. open() sets up the command channel, the view and the window, enters the
 * window in the shell's registry and then loads the start page. From there the object's life is
 * tied to its GTK window: the "destroy" signal runs on_destroy, which unregisters and deletes it
 * and ends the main loop after the last window. Changes are made in GTK's logical pixels, while
 * status reports are multiplied by the scale factor.
 */
#include "shell/src/gtk/app_window.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "shell/src/event_commands.h"
#include "shell/src/gtk/bridge.h"
#include "shell/src/gtk/native_menu.h"
#include "shell/src/gtk/navigation.h"
#include "shell/src/page_wire.h"
#include "shell/src/origin.h"

namespace orvanta::gtk {
namespace {

// Logical to physical pixels, halves rounded away from zero: 800 at scale 2 gives 1600.
std::int64_t scaled(double logical, double scale) { return static_cast<std::int64_t>(std::lround(logical * scale)); }

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  // The pixels must be exactly four bytes each, so a 32 by 32 icon needs 4096 bytes. Anything else
  // gives null, and the window then gets no icon of its own. The product is computed in size_t,
  // wider than the fields on 64-bit systems.
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  // The icon's bytes are constants of the executable: no copy, nothing to free.
  GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  // The pixbuf holds its own reference to the bytes, so only ours is dropped. The caller owns the
  // returned pixbuf.
  g_bytes_unref(bytes);
  return pixbuf;
}

MonitorInfo describe(GdkMonitor* monitor, int index) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  const double s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  MonitorInfo info;
  // A missing or empty model name is replaced by the index, as in "monitor 0".
  info.name = model && *model ? model : "monitor " + std::to_string(index);
  info.position = {scaled(g.x, s), scaled(g.y, s)};
  info.size = {scaled(g.width, s), scaled(g.height, s)};
  info.scale_factor = s;
  return info;
}

}  // namespace

AppWindow::~AppWindow() {
  // A pop-up menu is a window of its own: it goes with the window it was shown over (and no longer
  // clears a member of this window when it is finalised).
  if (popup_) {
    GtkWidget* popup = popup_;
    g_object_remove_weak_pointer(G_OBJECT(popup), reinterpret_cast<gpointer*>(&popup_));
    gtk_widget_destroy(popup);
  }
  if (content_) {
    // The web view holds a reference to the content manager too, so the manager may outlive this
    // object. Handlers that carry this pointer must be gone before the memory is.
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
}

Result<AppWindow*> AppWindow::open(ShellState& state, WebKitWebContext* web_context, const WindowRecord& record) {
  // Checked before anything is created, so a refused record leaves nothing to undo.
  if (auto allowed = check_new_window(state.services.windows, record); !allowed) {
    return allowed.error();
  }

  auto* self = new AppWindow(state);
  self->content_ = webkit_user_content_manager_new();
  self->channel_key_ = new_channel_key();
  if (!install_bridge(*self, self->content_)) {
    // No GTK window exists yet whose "destroy" signal could free the object, so it is deleted by
    // hand. The destructor releases the content manager.
    delete self;
    return Error{"the command channel of window \"" + std::string(record.label) + "\" cannot be registered"};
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

  // The context, the content manager and the ephemeral mode can only be given while the view is
  // constructed, hence g_object_new instead of setters afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                            self->content_, "settings", settings, "is-ephemeral",
                                            record.incognito ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  self->view_ = view;
  install_navigation_policy(view);
  // Transparency takes two halves: a clear background for the view here, and a window with an
  // alpha channel further down.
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
    // The visual has to be chosen before the window is realised. The screen may offer none with
    // alpha, and the window then keeps its default visual.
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
  // The window is not mapped yet; GTK remembers both requests and applies them when it is shown.
  if (record.maximized) gtk_window_maximize(self->window_);
  if (record.fullscreen) gtk_window_fullscreen(self->window_);

  self->box_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  // The view is packed from the end and takes all spare room, which leaves the start of the box,
  // the top, for the menu bar that refresh_menu_bar() packs there.
  gtk_box_pack_end(self->box_, GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->box_));
  gtk_widget_show(GTK_WIDGET(self->box_));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self);
  // Registered before the page starts to load, so the window already has its entry when the page's
  // first command arrives. menu_activated() also needs entry_ for the label.
  self->entry_ = &state.services.windows.add(std::string(record.label), *self, settings_of(record));

  webkit_web_view_load_uri(view, start_url(record.start_page, record.start_query).c_str());
  // Box and view are shown even when the record wants a hidden window: a later set_flag(Visible)
  // shows only the top-level widget, and its children must be visible by then.
  gtk_widget_show(GTK_WIDGET(view));
  if (record.visible) {
    gtk_widget_show(window);
    if (record.focus) gtk_window_present(self->window_);
  }
  return self;
}

void AppWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  auto& windows = self->state_.services.windows;
  // The registry refers to this object, so the entry goes before the object does.
  if (self->entry_) windows.remove(*self->entry_);
  // Read before the delete, because `windows` is reached through the object's state.
  const bool last = windows.empty();
  delete self;
  // gtk_main_quit() is only valid inside a running main loop; a window destroyed before the loop
  // starts has none to end.
  if (last && gtk_main_level() > 0) gtk_main_quit();
}

// TRUE ends the handling of the key here, FALSE lets it travel on to the page. Each step is a
// factor of 1.2, so two steps up from 1.0 give 1.44, and the result is held between kMinZoom and
// kMaxZoom.
gboolean AppWindow::on_zoom_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  const double zoom = webkit_web_view_get_zoom_level(self->view_);
  switch (event->keyval) {
    case GDK_KEY_plus:
    // On many layouts plus is Shift and the equals key, so Ctrl with the unshifted key zooms in as
    // well.
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: webkit_web_view_set_zoom_level(self->view_, std::min(zoom * 1.2, kMaxZoom)); return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract: webkit_web_view_set_zoom_level(self->view_, std::max(zoom / 1.2, kMinZoom)); return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0: webkit_web_view_set_zoom_level(self->view_, 1.0); return TRUE;
    default: return FALSE;
  }
}

// --- reports ------------------------------------------------------------------------------------

WindowStatus AppWindow::status() const {
  GtkWidget* window = GTK_WIDGET(window_);
  // Null until the window is realised. The position then stays at 0,0 and the fullscreen and
  // minimized flags read false.
  GdkWindow* gdk = gtk_widget_get_window(window);
  WindowStatus s;
  const char* title = gtk_window_get_title(window_);
  s.title = title ? title : "";
  s.scale_factor = gtk_widget_get_scale_factor(window);
  const double k = s.scale_factor;

  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  s.inner_size = {scaled(w, k), scaled(h, k)};
  int x = 0, y = 0;
  if (gdk) gdk_window_get_origin(gdk, &x, &y);
  s.inner_position = {scaled(x, k), scaled(y, k)};
  // Before the window is realised there is no frame: the outer rectangle is the inner one.
  s.outer_size = s.inner_size;
  s.outer_position = s.inner_position;
  if (gdk) {
    GdkRectangle frame;
    // The frame extents include the window manager's title bar and borders, which the inner size
    // leaves out.
    gdk_window_get_frame_extents(gdk, &frame);
    s.outer_size = {scaled(frame.width, k), scaled(frame.height, k)};
    s.outer_position = {scaled(frame.x, k), scaled(frame.y, k)};
  }

  GtkWidget* view = GTK_WIDGET(view_);
  s.webview_size = {scaled(gtk_widget_get_allocated_width(view), k), scaled(gtk_widget_get_allocated_height(view), k)};
  int vx = 0, vy = 0;
  // The view's offset inside the window, not on the screen. With a menu bar 30 logical pixels high
  // at scale 2, y is reported as 60.
  gtk_widget_translate_coordinates(view, window, 0, 0, &vx, &vy);
  s.webview_position = {scaled(vx, k), scaled(vy, k)};

  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
  s.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  s.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  s.maximized = gtk_window_is_maximized(window_);
  s.focused = gtk_window_is_active(window_);
  s.visible = gtk_widget_get_visible(window);
  return s;
}

MonitorLayout AppWindow::monitors() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  GdkMonitor* current = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
  MonitorLayout layout;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    layout.monitors.push_back(describe(monitor, i));
    // Monitors are reported by index, so the primary and current ones are found by comparing
    // pointers with each entry. An unrealised window matches none as current.
    if (monitor == primary) layout.primary = i;
    if (monitor == current) layout.current = i;
  }
  // X servers without RandR primary output (Xvfb among them) name none: take the first.
  if (!layout.primary && n > 0) layout.primary = 0;
  return layout;
}

Theme AppWindow::theme() const {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  // The string comes back as a copy that this method must free. It may also be null.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  // Themes name their dark variant "<name>-dark" or "<name>:dark".
  bool dark = prefer_dark;
  if (name) {
    // Lowered first, so that "Name-Dark" counts as dark too.
    char* lower = g_ascii_strdown(name, -1);
    dark = dark || g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark");
    g_free(lower);
    g_free(name);
  }
  return dark ? Theme::Dark : Theme::Light;
}

// --- window changes -----------------------------------------------------------------------------

void AppWindow::set_title(std::string_view title) { gtk_window_set_title(window_, std::string(title).c_str()); }

// Positions and sizes come within kMaxLogicalPixels (native_window.h): rounded, they fit an int.
void AppWindow::move(double x, double y) {
  gtk_window_move(window_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void AppWindow::resize(double width, double height) {
  // GTK accepts only positive sizes: 0.4 rounds to 0 and is raised to 1.
  gtk_window_resize(window_, std::max(1, static_cast<int>(std::lround(width))),
                    std::max(1, static_cast<int>(std::lround(height))));
}

// Most of these are requests to the window manager, which may carry them out later or not at all,
// so status() can still show the old state right after the call.
void AppWindow::set_flag(WindowFlag flag, bool on) {
  GtkWidget* widget = GTK_WIDGET(window_);
  switch (flag) {
    case WindowFlag::Visible: on ? gtk_widget_show(widget) : gtk_widget_hide(widget); return;
    case WindowFlag::Minimized: on ? gtk_window_iconify(window_) : gtk_window_deiconify(window_); return;
    case WindowFlag::Maximized: on ? gtk_window_maximize(window_) : gtk_window_unmaximize(window_); return;
    case WindowFlag::Fullscreen: on ? gtk_window_fullscreen(window_) : gtk_window_unfullscreen(window_); return;
    case WindowFlag::Resizable: gtk_window_set_resizable(window_, on); return;
    case WindowFlag::Decorated: gtk_window_set_decorated(window_, on); return;
    case WindowFlag::AlwaysOnTop: gtk_window_set_keep_above(window_, on); return;
    case WindowFlag::Attention: gtk_window_set_urgency_hint(window_, on); return;
  }
}

// Each call replaces the earlier limits as a whole: a limit left out is lifted, and with neither
// given the mask is 0 and the window is unbounded again. Fractions are cut off, so 640.9 becomes
// 640.
void AppWindow::set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) {
  GdkGeometry geometry{};
  int mask = 0;
  if (min) {
    geometry.min_width = static_cast<int>(min->width);
    geometry.min_height = static_cast<int>(min->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (max) {
    geometry.max_width = static_cast<int>(max->width);
    geometry.max_height = static_cast<int>(max->height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

// Presenting raises the window and also shows it if it is hidden or minimised.
void AppWindow::focus() { gtk_window_present(window_); }

void AppWindow::start_dragging() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  // The drag is tied to button 1, the primary one, and starts at the pointer's position on the
  // screen, or at 0,0 when the seat has no pointer.
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

// Acts like the title bar's close button, a request that goes through GTK's delete event.
void AppWindow::close() { gtk_window_close(window_); }
// Takes effect at once: on_destroy runs within this call and deletes the object, so the caller
// must not use it afterwards.
void AppWindow::destroy() { gtk_widget_destroy(GTK_WIDGET(window_)); }

// --- the web view -------------------------------------------------------------------------------

void AppWindow::send_to_page(std::string_view message_json) { gtk::send_to_page(view_, message_json); }

// Only listeners of this window hear the click. A check item sends its state as well, for example
// {"id": "grid", "checked": true}; other kinds send the id alone.
void AppWindow::menu_activated(const MenuEntry& item) {
  nlohmann::json payload{{"id", item.id}};
  if (item.kind == MenuKind::Check) payload["checked"] = item.checked;
  event_commands::deliver(state_.services, "menu", payload, entry_->label);
}

void AppWindow::set_menu_bar(std::shared_ptr<MenuEntry> menu) {
  // The model is kept so that refresh_menu_bar() can build the widgets again from it. A null model
  // removes the bar.
  menu_bar_model_ = std::move(menu);
  refresh_menu_bar();
}

void AppWindow::refresh_menu_bar() {
  if (menu_bar_) gtk_widget_destroy(menu_bar_);
  // Cleared before the early return below, which would otherwise leave a pointer to a destroyed
  // widget.
  menu_bar_ = nullptr;
  if (!menu_bar_model_) return;
  menu_bar_ = build_menu(*menu_bar_model_, true, [this](const MenuEntry& item) { menu_activated(item); });
  gtk_box_pack_start(box_, menu_bar_, FALSE, FALSE, 0);
}

void AppWindow::popup_menu(std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) {
  // At most one pop-up belongs to a window, so opening another takes the old one down first.
  if (popup_) gtk_widget_destroy(popup_);
  popup_ = build_menu(*menu, false, [this](const MenuEntry& item) { menu_activated(item); });
  // Cleared when GTK destroys the menu first.
  g_object_add_weak_pointer(G_OBJECT(popup_), reinterpret_cast<gpointer*>(&popup_));
  // Attached, the menu lives as long as the web view and goes with it.
  gtk_menu_attach_to_widget(GTK_MENU(popup_), GTK_WIDGET(view_), nullptr);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(view_));
  // The point is relative to the web view, and the menu's top left corner is placed on it. Without
  // a point, or before the view is realised, the menu opens at the mouse pointer.
  if (at && surface) {
    const GdkRectangle point{static_cast<int>(std::lround(at->x)), static_cast<int>(std::lround(at->y)), 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(popup_), surface, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(popup_), nullptr);
  }
}

// Answers whether the tools are open after the call: true when it showed them, false when it
// closed them. Without the developer extras setting, which open() turns on in debug builds, it
// answers an error instead.
Result<bool> AppWindow::toggle_devtools() {
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_))) {
    return Error{ErrorCode::Unsupported, "developer tools are not enabled in this build"};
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
// Moves the keyboard focus to the page within the window; unlike focus(), it does not raise the
// window.
void AppWindow::focus_page() { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

}  // namespace orvanta::gtk
