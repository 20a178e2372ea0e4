// Whether the WebView2 runtime is installed, and which version, as its installer records it in
// the registry: the value "pv" of the EdgeUpdate client key of the runtime, under HKLM (the
// 32-bit view, WOW6432Node, on 64-bit Windows; the plain key on 32-bit Windows) for a machine-wide
// install, under HKCU for a per-user one.
//
// Asked before the shell creates a web view environment, so that a machine without the runtime
// gets a plain report instead of a failed environment.
// Does not: look for a fixed-version runtime folder (this program uses none), or load the runtime.
// Needs Windows (advapi32).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::win {

// The client key of the WebView2 runtime, below HKLM\SOFTWARE or HKCU\Software.
inline constexpr std::wstring_view kRuntimeClientKey =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Whether a recorded "pv" names an installed runtime: four dot-separated decimal numbers, not all
// zero (an uninstall leaves "0.0.0.0" or an empty value behind).
bool names_installed_runtime(std::wstring_view pv);

// The installed runtime's version ("120.0.2210.91"), or nothing when none is installed.
std::optional<std::string> installed_webview2_runtime();

}  // namespace orvanta::win
