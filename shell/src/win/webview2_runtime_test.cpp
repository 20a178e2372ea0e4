#include "shell/src/win/webview2_runtime.h"

#include <gtest/gtest.h>

namespace orvanta::win {
namespace {

TEST(WebView2Runtime, OnlyARealVersionNamesAnInstalledRuntime) {
  const struct {
    const wchar_t* pv;
    bool installed;
  } cases[] = {
      {L"120.0.2210.91", true}, {L"0.0.0.1", true},
      // What an uninstall leaves behind, and what no installer writes.
      {L"", false}, {L"0.0.0.0", false}, {L"120.0.2210", false}, {L"120.0.2210.91.1", false},
      {L"120..2210.91", false}, {L"120.0.2210.", false}, {L"v120.0.2210.91", false}, {L" 120.0.2210.91", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_installed_runtime(c.pv), c.installed) << std::wstring(c.pv).size();
}

}  // namespace
}  // namespace orvanta::win
