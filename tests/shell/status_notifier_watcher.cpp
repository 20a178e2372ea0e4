// status_notifier_watcher: a stand-in for a desktop's notification area on the session bus. It owns
// org.kde.StatusNotifierWatcher, and for each item that registers prints one line
//   registered <Id> title=<Title> tooltip=<tool tip's text> status=<Status>
// once it has read the item's properties, and "gone <Id>" when the item's bus name goes away.
// Then it right-clicks the item (ContextMenu at 10, 20), as a notification area does to open an
// item's menu.
// Prints "ready" once it owns the name. Runs until it is killed. Test code only.
#include <gio/gio.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr const char* kXml = R"xml(
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
</interface></node>)xml";

GDBusConnection* g_bus = nullptr;
std::map<std::string, std::string> g_ids;  // bus name -> the item's Id

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string string_property(GVariant* all, const char* name) {
  GVariant* v = g_variant_lookup_value(all, name, G_VARIANT_TYPE_STRING);
  std::string out = v ? g_variant_get_string(v, nullptr) : "?";
  if (v) g_variant_unref(v);
  return out;
}

void on_properties(GObject*, GAsyncResult* result, gpointer data) {
  std::string* service = static_cast<std::string*>(data);
  GVariant* reply = g_dbus_connection_call_finish(g_bus, result, nullptr);
  if (reply) {
    GVariant* all = g_variant_get_child_value(reply, 0);
    std::string tooltip = "?";
    if (GVariant* tip = g_variant_lookup_value(all, "ToolTip", G_VARIANT_TYPE("(sa(iiay)ss)"))) {
      GVariant* text = g_variant_get_child_value(tip, 3);
      tooltip = g_variant_get_string(text, nullptr);
      g_variant_unref(text);
      g_variant_unref(tip);
    }
    const std::string id = string_property(all, "Id");
    g_ids[*service] = id;
    say("registered " + id + " title=" + string_property(all, "Title") + " tooltip=" + tooltip +
        " status=" + string_property(all, "Status"));
    g_dbus_connection_call(g_bus, service->c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu",
                           g_variant_new("(ii)", 10, 20), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr,
                           nullptr);
    g_variant_unref(all);
    g_variant_unref(reply);
  } else {
    say("unreadable " + *service);
  }
  delete service;
}

void on_register(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* args,
                 GDBusMethodInvocation* invocation, gpointer) {
  const char* service = nullptr;
  g_variant_get(args, "(&s)", &service);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Read afterwards: the item answers from the main loop that waits for this reply.
  g_dbus_connection_call(g_bus, service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", "org.kde.StatusNotifierItem"), G_VARIANT_TYPE("(a{sv})"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_properties, new std::string(service));
}

void on_owner_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* args, gpointer) {
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  g_variant_get(args, "(&s&s&s)", &name, &old_owner, &new_owner);
  const auto it = g_ids.find(name);
  if (it != g_ids.end() && *new_owner == '\0') {
    say("gone " + it->second);
    g_ids.erase(it);
  }
}

void on_name_acquired(GDBusConnection*, const char*, gpointer) { say("ready"); }
void on_name_lost(GDBusConnection*, const char*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

}  // namespace

int main() {
  g_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!g_bus) return 2;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  static const GDBusInterfaceVTable vtable{on_register, nullptr, nullptr, {}};
  g_dbus_connection_register_object(g_bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr, nullptr,
                                    nullptr);
  g_dbus_connection_signal_subscribe(g_bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                     "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed,
                                     nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(g_bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                               on_name_acquired, on_name_lost, loop, nullptr);
  g_main_loop_run(loop);
  return 1;
}
