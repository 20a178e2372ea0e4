// The window "main" as the backend opens it, on a real Win32 window system (Wine on a private X
// display, tests/windows/wine_test.sh); its web view is a stand-in that is ready at once.
#include "shell/src/win/app_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/src/context_thread.h"
#include "shell/src/run.h"

namespace orvanta::win {
namespace {

class ReadyWebView final : public WebViewHost {
 public:
  bool ready() const override { return true; }
  void fit(const RECT&) override {}
  void send_to_page(std::string_view) override {}
  Result<bool> toggle_devtools() override { return false; }
  void set_zoom(double) override {}
  void reload() override {}
  void focus() override {}
};

Result<std::unique_ptr<WebViewHost>> ready_web_view(AppWindow&, const WindowRecord&) {
  return std::unique_ptr<WebViewHost>(std::make_unique<ReadyWebView>());
}

// The context as the program builds it, on the thread with the large stack.
AppContext program_context() {
  std::optional<AppContext> context;
  auto job = [](void* p) { *static_cast<std::optional<AppContext>*>(p) = build_app_context(); };
  if (!run_on_own_thread(kContextThreadStack, job, &context).ok()) throw std::runtime_error("no context thread");
  return *context;
}

TEST(AppWindow, OpensMainAsItsRecordSaysAndLeavesTheRegistryWhenDestroyed) {
  const AppContext context = program_context();
  ASSERT_TRUE(register_window_class(GetModuleHandleW(nullptr)));
  ShellState state{.context = context, .services = {}};
  auto opened = AppWindow::open(state, context.config.windows.at(0), ready_web_view);
  ASSERT_TRUE(opened) << opened.message();
  AppWindow& window = **opened;
  const HWND hwnd = window.hwnd();

  // The title reaches the window system as UTF-16, not as bytes of another code page.
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"orvanta(可编辑光照系统)");
  EXPECT_EQ(window.status().title, "orvanta(可编辑光照系统)");

  // 1280 x 720 logical pixels at the system's DPI, a normal resizable window with the program's
  // icon (resource 32512).
  const UINT dpi = GetDpiForSystem();
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right - client.left, MulDiv(1280, static_cast<int>(dpi), 96));
  EXPECT_EQ(client.bottom - client.top, MulDiv(720, static_cast<int>(dpi), 96));
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD normal = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
  EXPECT_EQ(style & normal, normal);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  const WindowStatus status = window.status();
  EXPECT_FALSE(status.maximized || status.fullscreen || status.minimized);
  EXPECT_TRUE(status.visible);
  EXPECT_NE(GetClassLongPtrW(hwnd, GCLP_HICON), 0u);
  EXPECT_EQ(state.services.windows.find("main"), &window.entry());

  // Destroyed, the window leaves the registry, and the last one ends the message loop.
  DestroyWindow(hwnd);
  EXPECT_TRUE(state.services.windows.empty());
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace orvanta::win
