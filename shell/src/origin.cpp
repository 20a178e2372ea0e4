/*
 * Cuts a URI down to its lower-cased scheme and authority by scanning the text, and builds a
 * window's start address. The scan gives "" as soon as the scheme, the "//" or the authority is
 * missing or malformed, so "" means that there is no origin to compare.
 */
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
  // The cut comes before user info is dropped, and a backslash ends the authority too:
  // "evil.example\@localhost" gives evil.example, not localhost.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.empty()) return {};
  return scheme + "://" + lower(authority);
}

std::string start_url(std::string_view start_page, std::string_view query) {
  std::string url;
  if (start_page.find("://") != std::string_view::npos) {
    url = std::string(start_page);
  } else {
    while (start_page.starts_with('/')) start_page.remove_prefix(1);
    url = std::string(kAppOrigin) + "/" + std::string(start_page);
  }
  if (query.empty()) return url;
  // Before a fragment, if the page names one.
  const std::size_t fragment = std::min(url.find('#'), url.size());
  const std::size_t mark = url.find('?');
  std::string_view joint = "?";
  if (mark < fragment) joint = fragment == mark + 1 ? "" : "&";  // an empty query takes it as it is
  url.insert(fragment, std::string(joint) + std::string(query));
  return url;
}

}  // namespace orvanta
