#include "shell/src/origin.h"

#include <algorithm>
#include <cctype>

#include "shell/src/request.h"

namespace orvanta {
namespace {

bool is_lower_alpha(char c) { return c >= 'a' && c <= 'z'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0]))) {
    return {};
  }
  const std::string scheme = lower(uri.substr(0, colon));
  if (!std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return is_lower_alpha(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      })) {
    return {};
  }
  std::string_view rest = uri.substr(colon + 1);
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.empty()) return {};
  return scheme + "://" + lower(authority);
}

std::string start_url(std::string_view start_page) {
  if (start_page.find("://") != std::string_view::npos) return std::string(start_page);
  while (start_page.starts_with('/')) start_page.remove_prefix(1);
  return std::string(kAppOrigin) + "/" + std::string(start_page);
}

}  // namespace orvanta
