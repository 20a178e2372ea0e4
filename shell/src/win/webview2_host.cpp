// The web view of a window on WebView2, built where the WebView2 SDK is present (its WebView2.h
// declares the interfaces; nothing of it is copied here).
//
// - Environment: the system's installed runtime (no fixed runtime folder), its user data in the
//   application's local data folder; created through the loader DLL, which is looked up at run
//   time so that a missing loader is a plain report, not a failed start.
// - The application origin: every request to it is answered in WebResourceRequested by
//   answer_request(), with the same status, headers and body as on every other backend.
// - Navigation away from the application origin is cancelled, new windows are refused.
// - The command channel: the page-side API (window.__ORVANTA__) posts "<call>:<message>" strings
//   with chrome.webview.postMessage (web_message.h); CoreWebView2's WebMessageReceived fires for the top-level
//   document only, and its Source is the document's address, so the frame and the origin come
//   from the web view, never from the message. Answers and events go back with
//   PostWebMessageAsJson.
#include <windows.h>
#include <shlwapi.h>

#include <WebView2.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/src/origin.h"
#include "shell/src/page_wire.h"
#include "shell/src/request.h"
#include "shell/src/win/app_window.h"
#include "shell/src/win/utf16.h"
#include "shell/src/win/web_message.h"
#include "shell/src/win/web_view_host.h"

namespace orvanta::win {
namespace {

// --- COM plumbing --------------------------------------------------------------------------------

// Owns one reference to a COM object.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  // Takes a new reference (as a completion handler is given the object without one).
  void take(T* p) {
    if (p) p->AddRef();
    reset();
    p_ = p;
  }
  T** out() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A string that WebView2 allocated for the caller.
class CoString {
 public:
  ~CoString() { CoTaskMemFree(p_); }
  LPWSTR* out() { return &p_; }
  std::string utf8() const { return p_ ? narrow(p_) : std::string(); }

 private:
  LPWSTR p_ = nullptr;
};

// A completion or event handler that calls a function: WebView2 takes one reference and releases
// it when it no longer calls the handler.
template <typename Interface, const IID* Iid, typename... Args>
class Handler final : public Interface {
 public:
  explicit Handler(std::function<HRESULT(Args...)> body) : body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *Iid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

 private:
  std::function<HRESULT(Args...)> body_;
  ULONG refs_ = 1;
};

// Hands a new handler to `subscribe` (which takes its own reference) and drops ours.
template <typename H, typename F>
HRESULT with_handler(F body, const std::function<HRESULT(H*)>& subscribe) {
  auto* handler = new H(std::move(body));
  const HRESULT hr = subscribe(handler);
  handler->Release();
  return hr;
}

using EnvironmentCreated = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                   &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                   ICoreWebView2Environment*>;
using ControllerCreated = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                  &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                  ICoreWebView2Controller*>;
using ResourceRequested = Handler<ICoreWebView2WebResourceRequestedEventHandler,
                                  &IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting =
    Handler<ICoreWebView2NavigationStartingEventHandler, &IID_ICoreWebView2NavigationStartingEventHandler,
            ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested =
    Handler<ICoreWebView2NewWindowRequestedEventHandler, &IID_ICoreWebView2NewWindowRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using MessageReceived =
    Handler<ICoreWebView2WebMessageReceivedEventHandler, &IID_ICoreWebView2WebMessageReceivedEventHandler,
            ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using ScriptAdded = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                            &IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;

std::string hresult_text(HRESULT hr) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(hr));
  return std::system_category().message(hr) + " (" + hex + ")";
}

// --- the page-side API ---------------------------------------------------------------------------

// In the page's world: window.__ORVANTA__ (invoke, listen, emit, emitTo) over chrome.webview.
constexpr std::string_view kPageApi = R"js(
(() => {
  "use strict";
  const ORIGIN = @ORIGIN@;
  if (window !== window.top || location.origin !== ORIGIN || !window.chrome || !window.chrome.webview) return;
  const channel = window.chrome.webview;
  // Bound at document start, so that nothing running later can stand in for it.
  const post = channel.postMessage.bind(channel);
  const pending = new Map();
  const handlers = new Map();
  let nextCall = 1;
  channel.addEventListener("message", (e) => {
    const m = e.data;
    if (m === null || typeof m !== "object") return;
    if (m.kind === "reply") {
      const p = pending.get(m.call);
      if (!p) return;
      pending.delete(m.call);
      if (m.answer.ok) p.resolve(m.answer.value); else p.reject(new Error(m.answer.error));
    } else if (m.kind === "event") {
      const d = m.message;
      const handler = handlers.get(d.listener);
      if (handler) {
        try { handler({ event: d.event, id: d.listener, payload: d.payload }); }
        catch (err) { console.error(err); }
      }
    }
  });
  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let text;
      try {
        text = JSON.stringify({ command: String(command), args: args === undefined ? {} : args, mainFrame: true });
      } catch (err) {
        reject(new Error("invalid arguments for " + String(command) + ": not JSON"));
        return;
      }
      const call = nextCall++;
      pending.set(call, { resolve, reject });
      post(call + ":" + text);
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

std::string page_api() {
  std::string out(kPageApi);
  const std::string origin = nlohmann::json(std::string(kAppOrigin)).dump();
  const std::string_view key = "@ORIGIN@";
  for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + origin.size())) {
    out.replace(at, key.size(), origin);
  }
  return out;
}

// Everything after the origin, as the URI carries it ("/src%2Fsettings.json?v=2"): request
// answering does its own percent-decoding.
std::string target_of(const std::string& uri) {
  const std::size_t authority = uri.find("://");
  if (authority == std::string::npos) return "/";
  const std::size_t path = uri.find_first_of("/?#", authority + 3);
  return path == std::string::npos ? "/" : uri.substr(path);
}

// --- the host ------------------------------------------------------------------------------------

using CreateEnvironment = decltype(&CreateCoreWebView2EnvironmentWithOptions);

class WebView2Host final : public WebViewHost {
 public:
  WebView2Host(AppWindow& window, const WindowRecord& record)
      : window_(window), record_(record), alive_(std::make_shared<bool>(true)) {}
  ~WebView2Host() override {
    *alive_ = false;
    if (controller_) controller_->Close();
  }

  Status start(CreateEnvironment create) {
    const std::wstring data = widen(window_.state().services.folders.app_local_data + "\\EBWebView");
    std::weak_ptr<bool> alive = alive_;
    const HRESULT hr = with_handler<EnvironmentCreated>(
        [this, alive](HRESULT result, ICoreWebView2Environment* env) -> HRESULT {
          if (alive.expired()) return S_OK;
          if (FAILED(result) || !env) return fail("the WebView2 environment cannot be created", result);
          environment_.take(env);
          return create_controller();
        },
        std::function<HRESULT(EnvironmentCreated*)>(
            [&](EnvironmentCreated* h) { return create(nullptr, data.c_str(), nullptr, h); }));
    if (FAILED(hr)) return Error{"the WebView2 environment cannot be created: " + hresult_text(hr)};
    return Status{};
  }

  bool ready() const override { return ready_; }

  void fit(const RECT& client) override {
    if (controller_) controller_->put_Bounds(client);
  }

  void send_to_page(std::string_view message_json) override {
    if (!view_) return;
    view_->PostWebMessageAsJson(widen(event_envelope(message_json)).c_str());
  }

  Result<bool> toggle_devtools() override {
#ifdef NDEBUG
    return Error{ErrorCode::Unsupported, "developer tools are not enabled in this build"};
#else
    // WebView2 opens its developer tools in a window of their own and offers no call that closes
    // them: the toggle opens them.
    view_->OpenDevToolsWindow();
    return true;
#endif
  }

  void set_zoom(double factor) override {
    if (controller_) controller_->put_ZoomFactor(factor);
  }
  void reload() override {
    if (view_) view_->Reload();
  }
  void focus() override {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

 private:
  HRESULT fail(std::string_view what, HRESULT hr) {
    window_.state().fail(std::string(what) + ": " + hresult_text(hr));
    return S_OK;
  }

  HRESULT create_controller() {
    std::weak_ptr<bool> alive = alive_;
    return with_handler<ControllerCreated>(
        [this, alive](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
          if (alive.expired()) return S_OK;
          if (FAILED(result) || !controller) return fail("the WebView2 controller cannot be created", result);
          controller_.take(controller);
          controller_->get_CoreWebView2(view_.out());
          guarded(window_.state(), [&] { configure(); });
          return S_OK;
        },
        std::function<HRESULT(ControllerCreated*)>([&](ControllerCreated* h) {
          return environment_->CreateCoreWebView2Controller(window_.hwnd(), h);
        }));
  }

  void configure() {
    if (!record_.drag_drop) {
      // Files dragged onto the window reach the page unless the controller is told otherwise.
      Com<ICoreWebView2Controller4> controller4;
      if (SUCCEEDED(controller_->QueryInterface(IID_ICoreWebView2Controller4,
                                                reinterpret_cast<void**>(controller4.out())))) {
        controller4->put_AllowExternalDrop(FALSE);
      }
    }
    Com<ICoreWebView2Settings> settings;
    view_->get_Settings(settings.out());
    if (settings) {
      settings->put_IsScriptEnabled(TRUE);
      settings->put_IsWebMessageEnabled(TRUE);
      settings->put_IsZoomControlEnabled(record_.zoom_hotkeys ? TRUE : FALSE);
#ifdef NDEBUG
      // Developer tools are the debug build's default only.
      settings->put_AreDevToolsEnabled(FALSE);
#endif
    }

    const std::wstring filter = widen(std::string(kAppOrigin) + "/*");
    view_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EventRegistrationToken token;
    with_handler<ResourceRequested>(
        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
          guarded(window_.state(), [&] { answer(args); });
          return S_OK;
        },
        std::function<HRESULT(ResourceRequested*)>(
            [&](ResourceRequested* h) { return view_->add_WebResourceRequested(h, &token); }));
    with_handler<NavigationStarting>(
        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
          CoString uri;
          args->get_Uri(uri.out());
          if (origin_of(uri.utf8()) != kAppOrigin) args->put_Cancel(TRUE);
          return S_OK;
        },
        std::function<HRESULT(NavigationStarting*)>([&](NavigationStarting* h) {
          view_->add_NavigationStarting(h, &token);
          return view_->add_FrameNavigationStarting(h, &token);
        }));
    with_handler<NewWindowRequested>(
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
          args->put_Handled(TRUE);  // the program has one window: a new one is refused
          return S_OK;
        },
        std::function<HRESULT(NewWindowRequested*)>(
            [&](NewWindowRequested* h) { return view_->add_NewWindowRequested(h, &token); }));
    with_handler<MessageReceived>(
        [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
          guarded(window_.state(), [&] { receive(args); });
          return S_OK;
        },
        std::function<HRESULT(MessageReceived*)>(
            [&](MessageReceived* h) { return view_->add_WebMessageReceived(h, &token); }));

    // Navigation waits for the page-side API to be in place: it must run before any page script.
    std::weak_ptr<bool> alive = alive_;
    with_handler<ScriptAdded>(
        [this, alive](HRESULT result, LPCWSTR) -> HRESULT {
          if (alive.expired()) return S_OK;
          if (FAILED(result)) return fail("the page's command channel cannot be installed", result);
          RECT client;
          GetClientRect(window_.hwnd(), &client);
          controller_->put_Bounds(client);
          controller_->put_IsVisible(TRUE);
          view_->Navigate(widen(start_url(record_.start_page, record_.start_query)).c_str());
          ready_ = true;
          return S_OK;
        },
        std::function<HRESULT(ScriptAdded*)>(
            [&](ScriptAdded* h) { return view_->AddScriptToExecuteOnDocumentCreated(widen(page_api()).c_str(), h); }));
  }

  void answer(ICoreWebView2WebResourceRequestedEventArgs* args) {
    Com<ICoreWebView2WebResourceRequest> request;
    args->get_Request(request.out());
    CoString uri;
    if (!request || FAILED(request->get_Uri(uri.out()))) return;
    auto answered = answer_request(*window_.state().context.catalogue, target_of(uri.utf8()), kAppOrigin);
    // Only a catalogue without its entry page fails to answer: the request then fails as missing.
    const Response missing{404, {}, {}};
    const Response& response = answered ? *answered : missing;
    std::string headers;
    for (const auto& [name, value] : response.headers) headers += name + ": " + value + "\r\n";
    // The stream holds its own copy of the decoded body.
    IStream* body = SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size()));
    Com<ICoreWebView2WebResourceResponse> reply;
    environment_->CreateWebResourceResponse(body, response.status, response.status == 200 ? L"OK" : L"Not Found",
                                            widen(headers).c_str(), reply.out());
    if (body) body->Release();
    if (reply) args->put_Response(reply.get());
  }

  void receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoString source, text;
    args->get_Source(source.out());
    if (FAILED(args->TryGetWebMessageAsString(text.out()))) return;  // not a string: not ours
    const std::string text_utf8 = text.utf8();
    const auto posted = read_posted_call(text_utf8);
    if (!posted) return;  // not the page-side API's
    // WebMessageReceived of the web view itself fires for its top-level document alone.
    const std::string answer =
        answer_page_message(window_.state(), window_.entry(), source.utf8(), true, posted->message);
    view_->PostWebMessageAsJson(widen(reply_envelope(posted->call, answer)).c_str());
  }

  AppWindow& window_;
  WindowRecord record_;
  std::shared_ptr<bool> alive_;  // callbacks that outlive the host see it expired
  Com<ICoreWebView2Environment> environment_;
  Com<ICoreWebView2Controller> controller_;
  Com<ICoreWebView2> view_;
  bool ready_ = false;
};

}  // namespace

namespace {

HMODULE web_view_loader() {
  static HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
  return loader;
}

}  // namespace

std::optional<std::string> runtime_version_from_loader() {
  HMODULE loader = web_view_loader();
  if (!loader) return std::nullopt;
  using GetVersion = decltype(&GetAvailableCoreWebView2BrowserVersionString);
  auto get = reinterpret_cast<GetVersion>(GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString"));
  if (!get) return std::nullopt;
  CoString version;
  if (FAILED(get(nullptr, version.out()))) return std::nullopt;
  std::string text = version.utf8();
  if (text.empty()) return std::nullopt;
  return text;
}

Result<std::unique_ptr<WebViewHost>> create_web_view_host(AppWindow& window, const WindowRecord& record) {
  HMODULE loader = web_view_loader();
  if (!loader) {
    return Error{"WebView2Loader.dll, which orvanta.exe needs beside it, cannot be loaded: " +
                 hresult_text(HRESULT_FROM_WIN32(GetLastError()))};
  }
  auto create =
      reinterpret_cast<CreateEnvironment>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions"));
  if (!create) return Error{"WebView2Loader.dll lacks CreateCoreWebView2EnvironmentWithOptions"};
  auto host = std::make_unique<WebView2Host>(window, record);
  if (auto started = host->start(create); !started) return started.error();
  return std::unique_ptr<WebViewHost>(std::move(host));
}

}  // namespace orvanta::win
