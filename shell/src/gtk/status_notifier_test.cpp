// The status-notifier tray on a private session bus (dbus-daemon, skipped when it is missing):
// without a watcher, showing a tray icon fails with the stable error; with a small watcher of the
// test's own (on a thread and a connection of its own), the item registers under its bus name,
// answers its properties, hands on the desktop's clicks, and leaves the bus when it goes.
#include "shell/src/gtk/status_notifier.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace orvanta::gtk {
namespace {

constexpr const char* kWatcherXml = R"xml(
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
</interface></node>)xml";

// Starts dbus-daemon on a bus of its own and points the session bus at it.
class PrivateBus {
 public:
  // The daemon prints its address to its standard output, which arrives here through a pipe. When
  // it cannot be started, address stays empty and pid_ stays 0; the test checks the first, the
  // destructor the second.
  PrivateBus() {
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                  &pid_, nullptr, &out, nullptr, nullptr)) {
      return;
    }
    std::string line;
    // Blocks until the daemon has written its whole address line, which also means the bus is
    // ready to be used. If the daemon ends early the read returns 0 and the loop stops.
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    close(out);
    address = line;
    // Both the tray code and g_bus_get_sync find the session bus through this variable, so it has
    // to be set before either is used.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~PrivateBus() {
    if (pid_) {
      kill(pid_, SIGTERM);
      g_spawn_close_pid(pid_);
    }
  }
  std::string address;

 private:
  GPid pid_ = 0;
};

// An org.kde.StatusNotifierWatcher that records each registration and then reads the item's
// properties, as a notification area would.
class FakeWatcher {
 public:
  // The thread starts inside the initializer list, so thread_ has to remain the last member:
  // everything run() touches is then constructed before it. The wait is at most 500 times 10 ms,
  // about 5 seconds, after which the test sees ready() as false.
  explicit FakeWatcher(std::string address) : address_(std::move(address)), thread_([this] { run(); }) {
    for (int i = 0; i < 500 && !ready_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~FakeWatcher() {
    if (loop_) {
      // The loop is running in the watcher's thread, so the quit is queued on its context and
      // carried out there. Without it the join below would wait forever. When the connection
      // failed there is no loop, and run() returns by itself.
      g_main_context_invoke(
          context_,
          [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    thread_.join();
  }

  bool ready() const { return ready_; }
  // The registered service and the item's properties "Id|Title|Status|tooltip title|tooltip text|pixmap", once read.
  std::string seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void run() {
    context_ = g_main_context_new();
    // GDBus delivers an object's calls to the context that is the thread's default at
    // registration, so this has to come before the object is registered; otherwise on_register
    // would run in the main context of the test.
    g_main_context_push_thread_default(context_);
    bus_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable{on_register, nullptr, nullptr, {}};
    if (bus_ && node) {
      // Exported before the name is requested, so that whoever sees the name can already call the
      // object.
      g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr,
                                        nullptr);
      GVariant* owned = g_dbus_connection_call_sync(
          bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
          nullptr);
      if (owned) g_variant_unref(owned);
      loop_ = g_main_loop_new(context_, FALSE);
      // Set after loop_, so a test thread that reads true also finds the loop for the destructor.
      // Calls that arrive before the loop runs wait in the context.
      ready_ = owned != nullptr;
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    if (node) g_dbus_node_info_unref(node);
    if (bus_) g_object_unref(bus_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  static void on_register(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* args,
                          GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    const char* service = nullptr;
    g_variant_get(args, "(&s)", &service);
    // Copied, because service points into args, which does not outlive this call. Only the
    // watcher's thread uses service_, so it needs no lock.
    self->service_ = service;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The item answers from its own main loop, which waits for this reply: read it afterwards.
    GSource* later = g_idle_source_new();
    g_source_set_callback(
        later,
        [](gpointer data) {
          static_cast<FakeWatcher*>(data)->read_item();
          return G_SOURCE_REMOVE;
        },
        self, nullptr);
    // Attached to the watcher's own context on purpose. On the default context read_item would run
    // in the test's thread and block there, waiting for an item that answers from that same
    // thread.
    g_source_attach(later, self->context_);
    g_source_unref(later);
  }

  // Properties.Get wraps its answer in a variant; this takes it out and hands the caller a
  // reference to release. The call waits up to 5 seconds, as the item answers only while the test
  // turns its main loop.
  GVariant* get(const char* property) {
    GVariant* reply = g_dbus_connection_call_sync(bus_, service_.c_str(), "/StatusNotifierItem",
                                                  "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", "org.kde.StatusNotifierItem", property),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }

  std::string text(const char* property) {
    GVariant* v = get(property);
    // A failed read shows up as "?" in the recorded text, so the comparison in the test tells
    // which property was missing.
    if (!v) return "?";
    std::string out = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    return out;
  }

  void read_item() {
    std::string out = service_ + " " + text("Id") + "|" + text("Title") + "|" + text("Status") + "|";
    if (GVariant* tip = get("ToolTip")) {
      const char *icon = nullptr, *title = nullptr, *body = nullptr;
      GVariant* pixmaps = nullptr;
      g_variant_get(tip, "(&s@a(iiay)&s&s)", &icon, &pixmaps, &title, &body);
      // title and body point into tip, so they are appended before it is released; pixmaps is a
      // reference of its own.
      out += std::string(title) + "|" + body + "|";
      g_variant_unref(pixmaps);
      g_variant_unref(tip);
    }
    if (GVariant* pixmaps = get("IconPixmap")) {
      GVariantIter it;
      g_variant_iter_init(&it, pixmaps);
      gint32 w = 0, h = 0;
      GVariant* bytes = nullptr;
      // Unlike g_variant_iter_loop, this leaves each child value to the caller, hence the release
      // at the end of every turn.
      while (g_variant_iter_next(&it, "(ii@ay)", &w, &h, &bytes)) {
        gsize n = 0;
        const auto* p = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
        out += std::to_string(w) + "x" + std::to_string(h);
        for (gsize i = 0; i < n; ++i) out += " " + std::to_string(p[i]);
        g_variant_unref(bytes);
      }
      g_variant_unref(pixmaps);
    }
    // A click, as the notification area sends one; the item hands it on.
    GVariant* clicked = g_dbus_connection_call_sync(bus_, service_.c_str(), "/StatusNotifierItem",
                                                    "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 5, 6),
                                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (clicked) g_variant_unref(clicked);
    // Locked only now, after the last call to the item. The test polls seen() from the thread that
    // answers for the item, so holding the mutex during the calls would block both sides until
    // they time out.
    std::lock_guard lock(mutex_);
    seen_ = out;
  }

  std::string address_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::atomic<bool> ready_ = false;
  std::string service_;
  std::mutex mutex_;
  std::string seen_;
  std::thread thread_;
};

// Asks over the process's shared connection, which is separate from those of the items, so the
// answer still comes after an item has closed its own. The reference is dropped at once: such a
// connection ends the process by default when its bus goes away, and PrivateBus stops its daemon
// at the end of the test.
bool name_has_owner(const std::string& name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

TEST(StatusNotifier, FailsWithoutAWatcherAndRegistersWithOne) {
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  g_free(daemon);
  if (!daemon) GTEST_SKIP() << "dbus-daemon is not installed";
  PrivateBus bus;
  ASSERT_FALSE(bus.address.empty()) << "dbus-daemon gave no address";

  auto icon = std::make_shared<Image>();
  icon->width = icon->height = 1;
  // One pixel with four different values, so that a wrong channel order cannot pass unnoticed.
  icon->rgba = {10, 20, 30, 40};
  const TrayState state{"lamp", icon, "lights on", "orvanta", nullptr, true, true};
  std::string actions;
  const TrayAction record = [&](const TrayState& s, std::string_view action, int x, int y) {
    actions += s.id + " " + std::string(action) + " " + std::to_string(x) + "," + std::to_string(y) + ";";
  };
  // Has to come before the watcher exists. It fails before start() is reached and so uses up no
  // item number, which is why the first real item below ends in "-1".
  const auto unwatched = show_status_notifier_item(state, record);
  ASSERT_FALSE(unwatched.ok());
  EXPECT_EQ(unwatched.message(), kNoStatusNotifierWatcher);

  // Declared after bus and therefore destroyed first, so its thread has ended before the daemon is
  // stopped.
  FakeWatcher watcher(bus.address);
  ASSERT_TRUE(watcher.ready());
  // This blocks until the watcher has replied, which works because the watcher answers from a
  // thread of its own.
  auto item = show_status_notifier_item(state, record);
  ASSERT_TRUE(item.ok()) << item.message();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (watcher.seen().empty() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  // The pixmap is ARGB in network order: alpha first.
  EXPECT_EQ(watcher.seen(), name + " lamp|orvanta|Active|orvanta|lights on|1x1 40 10 20 30");
  // The item replies to the click before it hands it on, but both happen within one turn of this
  // thread's main loop. By the time the polling loop looks at seen() again, the action has been
  // recorded, and actions needs no lock.
  EXPECT_EQ(actions, "lamp activate 5,6;");
  EXPECT_TRUE(name_has_owner(name));
  // A second icon while the first is on show: each item has a connection of its own, since the
  // protocol puts every item at the same object path.
  auto second = show_status_notifier_item(TrayState{"spare", nullptr, "", "", nullptr, true, true}, record);
  ASSERT_TRUE(second.ok()) << second.message();
  // Destroys the item inside the result. Its destructor waits for the bus to release the name, so
  // the next line can check without a delay, and the second item must keep its own name.
  item->reset();
  EXPECT_FALSE(name_has_owner(name));
  EXPECT_TRUE(name_has_owner("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-2"));
}

}  // namespace
}  // namespace orvanta::gtk
