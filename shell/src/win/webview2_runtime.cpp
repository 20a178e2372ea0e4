#include "shell/src/win/webview2_runtime.h"

#include <windows.h>

#include "shell/src/win/utf16.h"

namespace orvanta::win {
namespace {

std::optional<std::wstring> read_pv(HKEY root, const std::wstring& key) {
  wchar_t value[128];
  DWORD size = sizeof value;
  if (RegGetValueW(root, key.c_str(), L"pv", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

}  // namespace

bool names_installed_runtime(std::wstring_view pv) {
  int parts = 0;
  bool digits = false, nonzero = false;
  for (wchar_t c : pv) {
    if (c == L'.') {
      if (!digits) return false;
      ++parts;
      digits = false;
    } else if (c >= L'0' && c <= L'9') {
      digits = true;
      nonzero = nonzero || c != L'0';
    } else {
      return false;
    }
  }
  return digits && parts == 3 && nonzero;
}

std::optional<std::string> installed_webview2_runtime() {
  const std::wstring client(kRuntimeClientKey);
  const std::pair<HKEY, std::wstring> places[] = {
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\" + client},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + client},
      {HKEY_CURRENT_USER, L"Software\\" + client},
  };
  for (const auto& [root, key] : places) {
    auto pv = read_pv(root, key);
    if (pv && names_installed_runtime(*pv)) return narrow(*pv);
  }
  return std::nullopt;
}

}  // namespace orvanta::win
