/*
 * Links page script to the native command dispatcher through two injected scripts and one message
 * handler that can reply. A request starts as a pending promise in the page's world, reaches the
 * isolated world as a window message, is serialised there and posted with the key to on_message.
 * The JSON answer takes the same way back, where its call number finds the promise to settle.
 * Events go one way: send_to_page runs a snippet in the isolated world, which reposts the message
 * to the page's handlers. The window's channel key must be set before install_bridge, which writes
 * it into the script text.
 */
#include "shell/src/gtk/bridge.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "shell/src/gtk/app_window.h"
#include "shell/src/page_wire.h"
#include "shell/src/request.h"

namespace orvanta::gtk {
namespace {

// The page-side API, in the page's own world. Requests and answers travel as window messages
// tagged with TAG; only messages whose source is this very window count.
constexpr std::string_view kPageApi = R"js(
(() => {
  "use strict";
  const ORIGIN = @ORIGIN@;
  if (window !== window.top || location.origin !== ORIGIN) return;
  const TAG = "__orvanta_ipc__";
  const pending = new Map();
  const handlers = new Map();
  let nextCall = 1;
  window.addEventListener("message", (e) => {
    const m = e.data;
    if (e.source !== window || m === null || typeof m !== "object" || m[TAG] !== true) return;
    if (m.kind === "reply") {
      const p = pending.get(m.call);
      if (!p) return;
      pending.delete(m.call);
      if (m.ok) p.resolve(m.value); else p.reject(new Error(m.error));
    } else if (m.kind === "event") {
      const handler = handlers.get(m.listener);
      if (handler) {
        try { handler({ event: m.event, id: m.listener, payload: m.payload }); }
        catch (err) { console.error(err); }
      }
    }
  });
  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      const call = nextCall++;
      pending.set(call, { resolve, reject });
      try {
        window.postMessage({ [TAG]: true, kind: "request", call, command: String(command),
                             args: args === undefined ? {} : args }, ORIGIN);
      } catch (err) {
        pending.delete(call);
        reject(err);
      }
    });
  }
  async function listen(event, handler) {
    if (typeof handler !== "function") {
      throw new TypeError("listen: the handler must be a function");
    }
    const id = await invoke("event:listen", { event });
    handlers.set(id, handler);
    return () => {
      handlers.delete(id);
      return invoke("event:unlisten", { id });
    };
  }
  Object.defineProperty(window, "__ORVANTA__", {
    value: Object.freeze({
      invoke,
      listen,
      emit: (event, payload) => invoke("event:emit", { event, payload }),
      emitTo: (target, event, payload) => invoke("event:emit-to", { target, event, payload }),
    }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)js";

// The bridge, in the isolated world where the native channel lives.
constexpr std::string_view kBridge = R"js(
(() => {
  "use strict";
  const ORIGIN = @ORIGIN@;
  if (window !== window.top || location.origin !== ORIGIN) return;
  // Told to this script alone; the shell answers a message without it as not from the main frame.
  const KEY = @KEY@;
  const TAG = "__orvanta_ipc__";
  const channel = window.webkit.messageHandlers.@CHANNEL@;
  // Bound at document start, so that nothing running later can stand in for it and see the key.
  const post = channel.postMessage.bind(channel);
  const answer = (call, reply) => {
    window.postMessage(Object.assign({ [TAG]: true, kind: "reply", call }, reply), ORIGIN);
  };
  window.addEventListener("message", (e) => {
    const m = e.data;
    if (e.source !== window || m === null || typeof m !== "object" || m[TAG] !== true ||
        m.kind !== "request" || location.origin !== ORIGIN) return;
    let text;
    try {
      text = JSON.stringify({ command: String(m.command),
                              args: m.args === undefined ? null : m.args,
                              mainFrame: window === window.top });
    } catch (err) {
      answer(m.call,
             { ok: false, error: "invalid arguments for " + String(m.command) + ": not JSON" });
      return;
    }
    post({ key: KEY, message: text }).then(
      (reply) => answer(m.call, JSON.parse(reply)),
      (err) => answer(m.call, { ok: false, error: String(err && err.message || err) }));
  });
  globalThis.__orvantaBridge = Object.freeze({
    deliver(d) { window.postMessage(Object.assign({ [TAG]: true, kind: "event" }, d), ORIGIN); },
  });
})();
)js";

// Turns a script template into runnable source. Origin and key go in as JSON strings, so they
// arrive quoted and escaped as JavaScript literals; the channel name goes in bare because it
// follows a dot, giving messageHandlers.orvanta.
std::string fill(std::string_view source, const std::string& channel_key) {
  std::string out(source);
  const auto replace = [&](std::string_view key, const std::string& value) {
    // The search resumes behind the inserted value, so a value that contained its own placeholder
    // could not make this loop endless.
    for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size())) {
      out.replace(at, key.size(), value);
    }
  };
  replace("@ORIGIN@", nlohmann::json(std::string(kAppOrigin)).dump());
  replace("@CHANNEL@", kChannelName);
  replace("@KEY@", nlohmann::json(channel_key).dump());
  return out;
}

// A message as the bridge posts it: {key, message}. Anything else has no text and no key.
struct PostedMessage {
  // Stays empty when the property is missing or is not a string.
  std::string text;
  bool has_key = false;  // the window's channel key, exactly
};

// Reads a property without coercion: jsc_value_to_string would turn a number or an object into
// text too, so the type is tested first. The property value and the C string are both ours to
// release.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::optional<std::string> out;
  if (v && jsc_value_is_string(v)) {
    char* text = jsc_value_to_string(v);
    out = text;
    g_free(text);
  }
  if (v) g_object_unref(v);
  return out;
}

PostedMessage read_posted(JSCValue* value, const std::string& channel_key) {
  PostedMessage posted;
  if (!jsc_value_is_object(value)) return posted;
  posted.text = string_property(value, "message").value_or("");
  // Without the emptiness test, a window with no key yet would accept a message whose key is "". A
  // missing key is nullopt, which never equals a string.
  posted.has_key = !channel_key.empty() && string_property(value, "key") == channel_key;
  return posted;
}

// Answers one posted message. `data` is the raw window pointer given in install_bridge, and the
// signal holds no reference to it, so the window must outlive the connection. If the body throws,
// guarded records the run's failure and the preset internal error is still sent, so the page's
// promise settles.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& window = *static_cast<AppWindow*>(data);
  std::string answer(kInternalErrorAnswer);  // should reading the posted message fail
  guarded(window.state(), [&] {
    const PostedMessage posted = read_posted(value, window.channel_key());
    // The address comes from the view, not from the message, and is null until something is
    // loaded; the dispatcher then gets an empty one.
    const char* uri = webkit_web_view_get_uri(window.web_view());
    // The key is the one sign of the main frame (see the header): only the top frame's bridge has it.
    answer = answer_page_message(window.state(), window.entry(), uri ? uri : "", posted.has_key, posted.text);
  });
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  // TRUE tells WebKit that this handler has taken care of the reply.
  return TRUE;
}

// A null `world` means the page's own world. Both URL lists are null, so WebKit does not filter by
// address and the origin test at the top of each script does it instead.
void add_script(WebKitUserContentManager* content, std::string_view source, const char* world,
                const std::string& channel_key) {
  const std::string text = fill(source, channel_key);
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager holds its own reference once the script is added.
  webkit_user_script_unref(script);
}

// Completes the evaluation begun in send_to_page. The finish call hands over either an error or a
// value, and whichever comes must be released here.
void finish_evaluation(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A page that is being replaced cannot take the event; nothing to report.
  if (error) g_error_free(error);
  if (value) g_object_unref(value);
}

}  // namespace

bool install_bridge(AppWindow& window, WebKitUserContentManager* content) {
  // Registered first, so that a refusal returns before a signal is connected or a script added.
  // The bridge script also looks the channel up at document start, so the handler has to exist
  // before a page loads.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName, kBridgeWorld)) {
    return false;
  }
  // The part after "::" is the signal's detail, which limits on_message to messages of this
  // channel.
  const std::string signal = std::string("script-message-with-reply-received::") + kChannelName;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &window);
  // The page's world gets no key: its script has no placeholder for one.
  add_script(content, kPageApi, nullptr, "");
  add_script(content, kBridge, kBridgeWorld, window.channel_key());
  return true;
}

// Joins four 32-bit draws, each written as eight digits, into 32 characters.
std::string new_channel_key() {
  std::random_device random;  // the system's entropy source, not a seeded generator
  std::string key;
  for (int i = 0; i < 4; ++i) {
    // Eight digits and the terminating NUL.
    char part[9];
    // Zero padding keeps the length fixed: a draw of 0x2a becomes "0000002a", not "2a".
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    key += part;
  }
  return key;
}

// Pastes the message into the script as an expression, so `message_json` must be one complete JSON
// value. Where the bridge did not install itself, as on a document of another origin, the && stops
// before deliver and the event is dropped without an error.
void send_to_page(WebKitWebView* view, std::string_view message_json) {
  const std::string script =
      "globalThis.__orvantaBridge && globalThis.__orvantaBridge.deliver(" + std::string(message_json) + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kBridgeWorld, nullptr,
                                      nullptr, finish_evaluation, nullptr);
}

}  // namespace orvanta::gtk
