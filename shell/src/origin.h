// Origins of URIs, and the address of an application page at the application origin.
//
// The caller's origin for the command gate and the navigation policy both come from origin_of,
// so that the two agree on what "the application origin" is.
// Does not: validate or decode the rest of a URI, or resolve host names.
// Needs nothing beyond the standard library.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// "scheme://host[:port]" of an absolute URI (scheme and host lower-cased, user info dropped), or
// "" when the URI has no authority.
std::string origin_of(std::string_view uri);

// A window's start page as a URL: an application path ("index.html", "/index.html") at the
// application origin; a page that is already a URL ("scheme://...") as it stands. A `query`
// ("log-fps") joins the address's query, or starts one.
std::string start_url(std::string_view start_page, std::string_view query = {});

}  // namespace orvanta
