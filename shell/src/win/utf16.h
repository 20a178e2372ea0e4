// UTF-8 <-> UTF-16, for the Win32 and WebView2 calls that take and give wide strings.
//
// Invalid input is replaced, not refused: an unpaired surrogate from the system becomes U+FFFD,
// as does an invalid UTF-8 sequence, so a text always converts.
// Does not: normalise, or change line ends. Needs Windows (MultiByteToWideChar).
#pragma once

#include <string>
#include <string_view>

namespace orvanta::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace orvanta::win
