/*
 * Puts a tray icon on the session bus as an exported object and turns the desktop's calls on it
 * into TrayAction calls. Showing one opens a connection, checks that a watcher is there, then
 * takes a bus name, exports the object and registers the name, in that order. From then on the
 * desktop reads state_ through the property handler whenever it likes, and update() replaces that
 * state and signals what changed. The item owns its connection, and its destructor undoes each
 * step that was reached.
 */
#include "shell/src/gtk/status_notifier.h"

#include <gio/gio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace orvanta::gtk {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Long enough for a busy desktop, short enough that a page's call does not hang the window.
constexpr int kCallTimeoutMs = 2000;

// GDBus checks incoming calls against this description, so a method not listed here does not reach
// on_method. A property added here also needs an answer in property(), of the same type string.
constexpr const char* kItemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* item_interface() {
  // Parsed once for the run and never freed: every item shares it.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// A synchronous call to the bus; nullptr when it failed.
GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* method,
               GVariant* args, const char* reply_type) {
  // A floating args is consumed by the call, so callers build it in place and do not free it. The
  // error is not collected: nullptr is the only sign of failure. A reply of another type than
  // reply_type also counts as failed, and a null reply_type accepts any. The caller owns the
  // reply.
  return g_dbus_connection_call_sync(bus, name, path, interface, method, args,
                                     reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE,
                                     kCallTimeoutMs, nullptr, nullptr);
}

GVariant* bus_call(GDBusConnection* bus, const char* method, GVariant* args, const char* reply_type) {
  return call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args, reply_type);
}

// The protocol's pixmaps: width, height and ARGB32 pixels in network byte order.
GVariant* pixmaps(const std::shared_ptr<const Image>& icon) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (icon) {
    std::vector<std::uint8_t> argb(icon->rgba.size());
    // Moves alpha from last to first: the RGBA bytes 10 20 30 40 become 40 10 20 30. Writing
    // single bytes gives network order on any machine. The bound i + 3 keeps the reads inside the
    // buffer if its size is not a multiple of four.
    for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
      argb[i] = icon->rgba[i + 3];
      argb[i + 1] = icon->rgba[i];
      argb[i + 2] = icon->rgba[i + 1];
      argb[i + 3] = icon->rgba[i + 2];
    }
    // The array constructor copies the bytes, so argb may go out of scope; "@ay" makes the builder
    // take over the finished array. Without an icon nothing is added and the answer is an empty
    // list.
    g_variant_builder_add(&builder, "(ii@ay)", static_cast<gint32>(icon->width), static_cast<gint32>(icon->height),
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  }
  return g_variant_builder_end(&builder);
}

// The element type has to be given, since there is no child to infer it from.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

class StatusNotifierItem final : public TrayPresence {
 public:
  StatusNotifierItem(GDBusConnection* bus, TrayState state, TrayAction on_action)
      : bus_(bus), state_(std::move(state)), on_action_(std::move(on_action)) {}
  // Runs for a half-started item as well: object_id_ is 0 and name_ is empty until their steps
  // succeed, and those parts are then skipped.
  ~StatusNotifierItem() override {
    if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
    // The watcher forgets the item once its name is gone; released before the connection closes,
    // so that the bus has dropped it when this returns.
    if (!name_.empty()) {
      if (GVariant* released = bus_call(bus_, "ReleaseName", g_variant_new("(s)", name_.c_str()), "(u)")) {
        g_variant_unref(released);
      }
    }
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }

  // Takes a bus name, exports the item and registers it with the watcher.
  Status start() {
    // Counts the attempts of the whole process, so two items never ask for the same name: the
    // first ends in "-1", the next in "-2". A refused attempt uses up its number.
    static int count = 0;
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    // Flags 4: do not queue; reply 1: this connection owns the name now.
    GVariant* owned = bus_call(bus_, "RequestName", g_variant_new("(su)", name.c_str(), 4u), "(u)");
    guint32 reply = 0;
    if (owned) {
      g_variant_get(owned, "(u)", &reply);
      g_variant_unref(owned);
    }
    if (reply != 1) return Error{std::string(kStatusNotifierRefused)};
    // Kept only once the bus has granted it, so the destructor does not try to release a name that
    // was never owned.
    name_ = name;

    static const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};
    // Exported before the watcher hears of the item, so that the object is there when the desktop
    // reads it. Calls are handled in the main context of this thread, so reads made while the
    // registration below still blocks are answered once the main loop runs again.
    object_id_ = g_dbus_connection_register_object(bus_, kItemPath, item_interface(), &vtable, this, nullptr, nullptr);
    if (!object_id_) return Error{std::string(kStatusNotifierRefused)};

    GVariant* registered = call(bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                                g_variant_new("(s)", name_.c_str()), nullptr);
    if (!registered) return Error{std::string(kStatusNotifierRefused)};
    g_variant_unref(registered);
    return ok_status();
  }

  void update(const TrayState& next) override {
    const bool title = next.title != state_.title, tooltip = next.tooltip != state_.tooltip || title;
    const bool icon = next.icon != state_.icon, status = next.visible != state_.visible;
    // Replaced before the signals go out: apart from NewStatus they carry no value, and the
    // desktop answers them by reading the properties again. A new title also counts as a new tool
    // tip, because the ToolTip property contains the title. Icons are compared by pointer, so a
    // changed picture has to come as a new Image to be noticed.
    state_ = next;
    if (title) emit("NewTitle", nullptr);
    if (tooltip) emit("NewToolTip", nullptr);
    if (icon) emit("NewIcon", nullptr);
    if (status) emit("NewStatus", g_variant_new("(s)", status_text()));
  }

 private:
  // A hidden icon stays registered and only reports "Passive", so showing it again needs no new
  // registration.
  const char* status_text() const { return state_.visible ? "Active" : "Passive"; }

  void emit(const char* signal, GVariant* args) {
    g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, signal, args, nullptr);
  }

  // Answers each property named in kItemXml with a fresh value that GDBus takes over; nullptr
  // stands for an unknown name.
  GVariant* property(const char* name) const {
    const std::string_view p = name;
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(state_.id.c_str());
    if (p == "Title") return g_variant_new_string(state_.title.c_str());
    if (p == "Status") return g_variant_new_string(status_text());
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "IconPixmap") return pixmaps(state_.icon);
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return no_pixmaps();
    if (p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" || p == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    if (p == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), state_.title.c_str(), state_.tooltip.c_str());
    }
    if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (p == "Menu") return g_variant_new_object_path("/NO_DBUSMENU");
    return nullptr;
  }

  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                   GError** error, gpointer self) {
    GVariant* value = static_cast<StatusNotifierItem*>(self)->property(name);
    // GDBus expects an error to be set whenever a property handler returns nullptr.
    if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return value;
  }

  // Answered first, so that the desktop does not wait on what the page does with the click.
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* args,
                        GDBusMethodInvocation* invocation, gpointer data) {
    gint32 x = 0, y = 0;
    if (g_variant_is_of_type(args, G_VARIANT_TYPE("(ii)"))) g_variant_get(args, "(ii)", &x, &y);
    // A scroll carries a delta and an orientation: the delta lands in x, y stays 0, and the null
    // pointer skips the orientation.
    if (g_variant_is_of_type(args, G_VARIANT_TYPE("(is)"))) g_variant_get(args, "(i&s)", &x, nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    auto* self = static_cast<StatusNotifierItem*>(data);
    const std::string_view m = method;
    // GDBus lets only the four methods of kItemXml through, so what is left after three
    // comparisons is Scroll. A method added there needs a case of its own here.
    const char* action = m == "Activate"            ? "activate"
                         : m == "SecondaryActivate" ? "secondary-activate"
                         : m == "ContextMenu"       ? "context-menu"
                                                    : "scroll";
    if (self->on_action_) self->on_action_(self->state_, action, x, y);
  }

  GDBusConnection* bus_;  // our reference
  TrayState state_;
  TrayAction on_action_;
  std::string name_;
  guint object_id_ = 0;
};

// A connection of the item's own to the session bus: the protocol puts every item at the same
// object path, so two items cannot share a connection.
GDBusConnection* session_connection() {
  // Asks for the address and connects by hand, since g_bus_get_sync would hand out the one
  // connection shared by the process.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!address) return nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  // Losing the bus may cost the icon but must not end the application, which is what GDBus does
  // when this is TRUE.
  if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

}  // namespace

Result<std::unique_ptr<TrayPresence>> show_status_notifier_item(const TrayState& state, TrayAction on_action) {
  GDBusConnection* bus = session_connection();
  if (!bus) return Error{ErrorCode::Unsupported, std::string(kNoSessionBus)};
  // Asks the bus rather than the watcher, so that a missing watcher gets its own error. A query
  // that fails leaves watched FALSE and is treated the same way.
  GVariant* has_owner = bus_call(bus, "NameHasOwner", g_variant_new("(s)", kWatcherName), "(b)");
  gboolean watched = FALSE;
  if (has_owner) {
    g_variant_get(has_owner, "(b)", &watched);
    g_variant_unref(has_owner);
  }
  if (!watched) {
    // No item owns the connection yet, so it is closed and released by hand; from the next step
    // on, the item's destructor does this.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return Error{ErrorCode::Unsupported, std::string(kNoStatusNotifierWatcher)};
  }
  auto item = std::make_unique<StatusNotifierItem>(bus, state, std::move(on_action));
  // Returning here destroys the item, which takes back the name and the object if start() got that
  // far.
  if (auto started = item->start(); !started) return started.error();
  return std::unique_ptr<TrayPresence>(std::move(item));
}

}  // namespace orvanta::gtk
