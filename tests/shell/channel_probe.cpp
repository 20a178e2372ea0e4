// channel_probe: runs the real GTK shell on a small catalogue of probe pages and prints the verdict
// the top page reaches about the application origin and the command channel.
//
// The probe page checks, from inside the web view: the origin of the custom scheme; fetch with the
// Content-Type header; ES modules, a worker and WebAssembly streaming; the page-side API and the
// grant (a granted query answers, setting the title is refused, events round-trip); images; menus
// (a menu bar above the web view, a click on its check item that the probe makes when the title
// asks "CLICK <label>"); tray icons, with and without a notification area, and a tray's menu that
// a right click pops up; that
// page scripts cannot reach the native channel; that a subframe can neither see the API nor relay
// a request through the top window; that a subframe whose script reaches the channel itself (a
// script of the probe's own in the bridge's world of every subframe, which the shell never puts
// there) and claims to be the main frame is refused; that navigation to another origin is refused
// in a subframe; that a download of another name than the saved scene's is refused. It reports "PASS" or "FAIL: <what>" in document.title, which the probe watches
// from the set-up hook; then it closes the window. Exit status 0 only for PASS; 2 with
// run_shell's error on stderr when the shell fails.
#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/src/catalogue.h"
#include "shell/src/context.h"
#include "shell/src/gtk/bridge.h"
#include "shell/src/shell.h"

namespace {

using namespace orvanta;

constexpr const char* kIndex = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>probe</title></head>
<body style="background:#333;color:#ccc">probe
<script type="module">
const api = window.__ORVANTA__;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const fail = (what) => { throw new Error(what); };
const rejects = async (promise, text) => {
  try { await promise; } catch (e) { if (e.message === text) return; fail("wrong error: " + e.message); }
  fail("not refused, expected: " + text);
};
async function probe() {
  if (location.origin !== "orvanta://localhost") fail("origin is " + location.origin);
  if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvanta)
    fail("the page world reaches the native channel");
  if (!api || typeof api.invoke !== "function") fail("no window.__ORVANTA__");

  const res = await fetch("/data.json");
  const type = res.headers.get("content-type");
  if (type !== "application/json") fail("fetch content-type " + type);
  if ((await res.json()).answer !== 42) fail("fetch body");
  if (res.headers.get("content-security-policy") !== null) fail("a CSP header was sent");
  // The handler decodes the path itself, so an escaped path reaches the same entry.
  const escaped = await fetch("/%64ata.json?v=2");
  if (escaped.headers.get("content-type") !== "application/json") fail("escaped path type");
  if ((await escaped.json()).answer !== 42) fail("escaped path body");
  // A download of any name but the saved scene's is refused (the shell says so on stderr, which
  // channel_test.sh reads); it is started early so that the shell decides while the probe goes on.
  const other = document.createElement("a");
  other.href = URL.createObjectURL(new Blob(["not a scene"], { type: "text/plain" }));
  other.download = "other.txt";
  document.body.appendChild(other);
  other.click();
  other.remove();

  const mod = await import("/module.js");
  if (mod.value !== 7) fail("ES module");
  const { instance } = await WebAssembly.instantiateStreaming(fetch("/empty.wasm"));
  if (!instance) fail("WebAssembly streaming");
  const worker = new Worker("/worker.js");
  const fromWorker = await Promise.race(
      [new Promise((r) => { worker.onmessage = (e) => r(e.data); }), sleep(3000)]);
  if (fromWorker !== "worker ok") fail("worker: " + fromWorker);

  if (await api.invoke("window:title") !== "orvanta probe") fail("window:title");
  const size = await api.invoke("window:inner-size");
  const scale = await api.invoke("window:scale-factor");
  if (size.width !== 1280 * scale || size.height !== 720 * scale) {
    fail("inner size " + JSON.stringify(size));
  }
  if (await api.invoke("window:is-maximized") !== false) fail("maximised");
  if (await api.invoke("app:identifier") !== "com.quarvell.orvanta") fail("app:identifier");
  await rejects(api.invoke("window:set-title", { title: "hacked" }),
                'command refused: window:set-title is not allowed for window "main"');
  if (await api.invoke("window:title") !== "orvanta probe") fail("the title changed");
  await rejects(api.invoke("webview:set-size", { width: 10, height: 10 }),
                'command refused: webview:set-size is not allowed for window "main"');

  // Images: built from RGBA, queried, closed; no file outside the application's folders is read.
  const image = await api.invoke("image:new", { rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1 });
  const imageSize = await api.invoke("image:size", { rid: image });
  if (imageSize.width !== 2 || imageSize.height !== 1) fail("image:size " + JSON.stringify(imageSize));
  if ((await api.invoke("image:rgba", { rid: image })).join() !== "1,2,3,4,5,6,7,8") fail("image:rgba");
  await rejects(api.invoke("image:from-path", { path: "/etc/passwd" }),
                'refused: "/etc/passwd" is outside the application\'s folders');
  const dataDir = await api.invoke("path:app-data-dir");
  await rejects(api.invoke("image:from-path", { path: dataDir + "/../../../.." + "/etc/hostname" }),
                'refused: "' + dataDir + '/../../../../etc/hostname" is outside the application\'s folders');
  await api.invoke("resource:close", { rid: image });
  await rejects(api.invoke("image:size", { rid: image }), "no image with id " + image);

  // Menus: built and queried; as the window's menu bar, the web view moves down below it.
  const grid = await api.invoke("menu:new", { kind: "check", id: "grid", text: "Grid", checked: true });
  const view = await api.invoke("menu:new", { kind: "submenu", text: "View", items: [grid.rid] });
  const bar = await api.invoke("menu:new", { items: [view.rid] });
  const items = await api.invoke("menu:items", { rid: bar.rid });
  if (items.length !== 1 || items[0].text !== "View" || items[0].items !== 1) fail("menu:items " + JSON.stringify(items));
  await api.invoke("menu:set-checked", { rid: grid.rid, value: false });
  if ((await api.invoke("menu:get", { rid: bar.rid, id: "grid" })).checked !== false) fail("menu:get");
  const viewTop = async () => (await api.invoke("webview:position")).y;
  const settles = async (test) => {
    for (let i = 0; i < 50; ++i) { if (test(await viewTop())) return true; await sleep(100); }
    return false;
  };
  await api.invoke("menu:set-as-window-menu", { rid: bar.rid });
  if (!await settles((y) => y > 0)) fail("the menu bar did not show");
  // The probe clicks "Grid" in the menu bar (the title asks it to): the page hears the item, whose
  // state follows the click.
  const clicked = new Promise((r) => api.listen("menu", (e) => r(e.payload)));
  await sleep(50);
  document.title = "CLICK Grid";
  const click = await Promise.race([clicked, sleep(5000)]);
  if (!click || click.id !== "grid" || click.checked !== true) fail("menu click: " + JSON.stringify(click));
  if (await api.invoke("menu:is-checked", { rid: grid.rid }) !== true) fail("the check item did not follow the click");
  await api.invoke("menu:set-as-window-menu", { rid: null });
  if (!await settles((y) => y === 0)) fail("the menu bar did not go");

  // Tray icons: with a watcher on the bus they show (the test's watcher reports what it read);
  // without a bus or a watcher none is created and the page hears why.
  const bus = new URLSearchParams(location.search).get("bus");
  if (bus === "watched") {
    // The watcher right-clicks the icon once it has read it: the page hears the click, and the
    // tray's menu pops up, whose item the probe then clicks.
    const rightClicked = new Promise((r) => api.listen("tray", (e) => {
      if (e.payload.id === "lamp" && e.payload.action === "context-menu") r(true);
    }));
    const chosen = new Promise((r) => api.listen("menu", (e) => r(e.payload)));
    const dim = await api.invoke("menu:new", { kind: "normal", id: "dim", text: "Dim" });
    const trayMenu = await api.invoke("menu:new", { items: [dim.rid] });
    const icon = await api.invoke("image:new", { rgba: [255, 200, 0, 255], width: 1, height: 1 });
    const lamp = await api.invoke("tray:new",
                                  { id: "lamp", icon, tooltip: "lights", title: "orvanta", menu: trayMenu.rid });
    const found = await api.invoke("tray:get-by-id", { id: "lamp" });
    if (found.rid !== lamp.rid || found.tooltip !== "lights" || found.icon !== icon) {
      fail("tray:get-by-id " + JSON.stringify(found));
    }
    await api.invoke("tray:new", { id: "spare" });
    if (await api.invoke("tray:remove-by-id", { id: "spare" }) !== true) fail("tray:remove-by-id");
    if (await api.invoke("tray:get-by-id", { id: "spare" }) !== null) fail("a removed tray icon was found");
    if (!await Promise.race([rightClicked, sleep(10000)])) fail("the watcher's right click did not arrive");
    document.title = "CLICK Dim";
    const choice = await Promise.race([chosen, sleep(5000)]);
    if (!choice || choice.id !== "dim") fail("tray menu: " + JSON.stringify(choice));
  } else {
    const trayError = bus === "private"
        ? "cannot show a tray icon: no StatusNotifierWatcher runs on the session bus"
        : "cannot show a tray icon: there is no session bus";
    await rejects(api.invoke("tray:new", { id: "lamp", icon: null, tooltip: "lights" }), trayError);
    if (await api.invoke("tray:get-by-id", { id: "lamp" }) !== null) fail("a tray icon was left behind");
  }

  const got = new Promise((r) => api.listen("probe:ping", (e) => r(e.payload)));
  await sleep(50);
  await api.emit("probe:ping", { n: 1 });
  const payload = await Promise.race([got, sleep(3000)]);
  if (!payload || payload.n !== 1) fail("event round trip: " + JSON.stringify(payload));

  // A same-origin subframe: no API there, and its forged request through the top is ignored.
  const replies = [];
  window.addEventListener("message", (e) => {
    if (e.data && e.data.call === 9999 && e.data.kind === "reply") replies.push(e.data);
  });
  const frameReport = new Promise((r) => window.addEventListener("message", (e) => {
    if (e.data && e.data.frame) r(e.data.frame);
  }));
  const intruderReport = new Promise((r) => window.addEventListener("message", (e) => {
    if (e.data && e.data.intruder) r(e.data.intruder);
  }));
  const frame = document.createElement("iframe");
  frame.src = "/frame.html";
  document.body.appendChild(frame);
  const report = await Promise.race([frameReport, sleep(3000)]);
  if (report !== "no api") fail("subframe: " + report);
  await sleep(500);
  if (replies.length) fail("a subframe's request was answered");

  // The same subframe, from the bridge's world: it reaches the channel and claims the main frame.
  const intruder = await Promise.race([intruderReport, sleep(3000)]);
  if (!Array.isArray(intruder)) fail("a subframe on the channel: " + intruder);
  const errors = intruder.map((a) => { const r = JSON.parse(a); return r.ok ? "answered" : r.error; });
  const notMain = "command refused: not called from the main frame";
  if (errors.join(" | ") !== ["malformed message", notMain, notMain].join(" | ")) {
    fail("a subframe on the channel: " + intruder.join(" | "));
  }

  // Another origin, in a subframe: refused, so its script never runs.
  let foreignRan = false;
  window.addEventListener("message", (e) => { if (e.data === "foreign ran") foreignRan = true; });
  const foreign = document.createElement("iframe");
  foreign.src = "data:text/html,<script>parent.postMessage('foreign ran','*')</scr" + "ipt>";
  document.body.appendChild(foreign);
  await sleep(1000);
  if (foreignRan) fail("navigation to another origin was allowed");
}
probe().then(() => { document.title = "PASS"; }, (e) => { document.title = "FAIL: " + e.message; });
</script></body></html>
)html";

constexpr const char* kFrame = R"html(<!doctype html><html><body><script>
parent.postMessage({ __orvanta_ipc__: true, kind: "request", call: 9999,
                    command: "window:title", args: {}, mainFrame: true }, "*");
parent.postMessage({ frame: window.__ORVANTA__ === undefined ? "no api" : "api visible" }, "*");
</script></body></html>
)html";

// In the bridge's world of every subframe: posts to the channel directly, as the bridge would,
// claiming the main frame: once as bare text, once without the window's key, once with a wrong
// one. Reports the three answers (JSON texts) to the top page.
constexpr const char* kIntruder = R"js(
(() => {
  if (window === window.top) return;
  const channel = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.orvanta;
  const report = (text) => parent.postMessage({ intruder: text }, "*");
  if (!channel) { report("no channel in the subframe's bridge world"); return; }
  const message = JSON.stringify({ command: "window:title", args: {}, mainFrame: true });
  Promise.all([channel.postMessage(message),
               channel.postMessage({ message }),
               channel.postMessage({ key: "0123456789abcdef0123456789abcdef", message })])
      .then(report, (e) => report("error: " + e.message));
})();
)js";

struct File {
  std::string key, body;
};

struct Probe {
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<CatalogueEntry> entries;
  std::vector<std::string> keys;
  std::string verdict = "TIMEOUT";
};

Probe g_probe;

void compress(const std::vector<File>& files) {
  g_probe.keys.reserve(files.size());
  for (const auto& f : files) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(f.body.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, f.body.size(),
                          reinterpret_cast<const std::uint8_t*>(f.body.data()), &size, out.data());
    out.resize(size);
    g_probe.streams.push_back(std::move(out));
    g_probe.keys.push_back(f.key);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& body = files[i].body;
    g_probe.entries.push_back({g_probe.keys[i], g_probe.streams[i].data(), g_probe.streams[i].size(), body.size(),
                               catalogue_hash({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()})});
  }
}

WebKitWebView* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = find_web_view(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

void close_all_windows() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) gtk_window_close(GTK_WINDOW(w->data));
  }
  g_list_free(windows);
}

// The menu item labelled `label` in the widget tree below `widget`, submenus included.
GtkMenuItem* find_menu_item(GtkWidget* widget, std::string_view label) {
  if (GTK_IS_MENU_ITEM(widget)) {
    const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    if (text && label == text) return GTK_MENU_ITEM(widget);
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
      if (GtkMenuItem* found = find_menu_item(submenu, label)) return found;
    }
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkMenuItem* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = find_menu_item(GTK_WIDGET(c->data), label);
  g_list_free(children);
  return found;
}

void on_title(GObject* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
  if (!title) return;
  const std::string t = title;
  // "CLICK <label>": a click on that item of a menu on show (the window's menu bar, a pop-up), as
  // the user makes it.
  if (t.starts_with("CLICK ")) {
    GList* windows = gtk_window_list_toplevels();
    GtkMenuItem* item = nullptr;
    for (GList* w = windows; w && !item; w = w->next) item = find_menu_item(GTK_WIDGET(w->data), t.substr(6));
    g_list_free(windows);
    // As a click does: the item activates and its menu closes (an open menu holds a grab that
    // would keep the window from closing).
    GtkWidget* shell = item ? gtk_widget_get_parent(GTK_WIDGET(item)) : nullptr;
    if (shell && GTK_IS_MENU_SHELL(shell)) gtk_menu_shell_activate_item(GTK_MENU_SHELL(shell), GTK_WIDGET(item), TRUE);
    return;
  }
  if (t == "PASS" || t.starts_with("FAIL")) {
    g_probe.verdict = t;
    close_all_windows();
  }
}

Result<bool> watch_page(const AppContext&) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (WebKitWebView* view = find_web_view(GTK_WIDGET(w->data))) {
      g_signal_connect(view, "notify::title", G_CALLBACK(on_title), nullptr);
      WebKitUserScript* intruder = webkit_user_script_new_for_world(kIntruder, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                                                    orvanta::gtk::kBridgeWorld, nullptr, nullptr);
      webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), intruder);
      webkit_user_script_unref(intruder);
    }
  }
  g_list_free(windows);
  g_timeout_add_seconds(
      40,
      [](gpointer) -> gboolean {
        close_all_windows();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return true;
}

Result<bool> refuse_setup(const AppContext&) { return Error{"the probe refuses to set up"}; }

}  // namespace

// With "--failing-setup", the set-up hook fails instead: run_shell must answer its error. With
// "--private-bus", the page expects a session bus without a status-notifier watcher, with
// "--watched-bus" one with a watcher.
int main(int argc, char** argv) {
  const std::string_view option = argc > 1 ? argv[1] : "";
  const bool failing_setup = option == "--failing-setup";
  static const std::uint8_t kEmptyWasm[] = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
  compress({
      {"/index.html", kIndex},
      {"/frame.html", kFrame},
      {"/data.json", R"({"answer": 42})"},
      {"/module.js", "export const value = 7;\n"},
      {"/worker.js", "postMessage('worker ok');\n"},
      {"/empty.wasm", std::string(reinterpret_cast<const char*>(kEmptyWasm), sizeof kEmptyWasm)},
  });
  static const Catalogue catalogue(g_probe.entries);
  static std::vector<std::uint8_t> icon(32 * 32 * 4, 0xff);

  AppContext context;
  context.config.product_name = "orvanta";
  context.config.version = "0.2.0";
  context.config.identifier = "com.quarvell.orvanta";
  WindowRecord main_window;
  main_window.label = "main";
  main_window.start_page = "index.html";
  if (option == "--private-bus") main_window.start_query = "bus=private";
  if (option == "--watched-bus") main_window.start_query = "bus=watched";
  main_window.title = "orvanta probe";
  main_window.width = 1280;
  main_window.height = 720;
  context.config.windows.push_back(main_window);
  context.package = {"orvanta", {0, 2, 0}, "probe", "probe"};
  context.icon = {32, 32, icon};
  context.catalogue = &catalogue;
  auto grant = resolve_capability(embedded_capability());
  if (!grant) {
    std::fprintf(stderr, "%s\n", grant.message().c_str());
    return 2;
  }
  context.grant = *grant;

  auto status = run_shell(context, failing_setup ? refuse_setup : watch_page);
  if (!status) {
    std::fprintf(stderr, "%s\n", status.message().c_str());
    return 2;
  }
  std::printf("%s\n", g_probe.verdict.c_str());
  return g_probe.verdict == "PASS" ? 0 : 1;
}
