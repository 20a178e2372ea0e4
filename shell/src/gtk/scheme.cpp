#include "shell/src/gtk/scheme.h"

#include <libsoup/soup.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/src/request.h"

namespace orvanta::gtk {
namespace {

// Everything after the origin, as the URI carries it ("/src%2Fsettings.json?v=2"): request
// answering does its own percent-decoding, so the path must reach it still encoded.
std::string target_of(WebKitURISchemeRequest* request) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::size_t authority = uri.find("://");
  if (authority == std::string::npos) return "/";
  const std::size_t path = uri.find_first_of("/?#", authority + 3);
  return path == std::string::npos ? "/" : uri.substr(path);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& catalogue = *static_cast<const Catalogue*>(data);
  auto response = answer_request(catalogue, target_of(request), kAppOrigin);
  if (!response) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, response.message().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }

  // The stream reads the decoded body in place; the bytes free it when WebKit is done.
  auto* body = new std::vector<std::uint8_t>(std::move(response->body));
  const gsize size = body->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), size, [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);

  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response->status), nullptr);
  // --- WebKitGTK workaround ---------------------------------------------------------------------
  // The content type given with set_content_type alone does not reach fetch(): Response.headers
  // lacks it and WebAssembly streaming refuses the body. So every header, Content-Type included,
  // also goes through the response's HTTP headers. Can go once WebKitGTK derives the header from
  // set_content_type (the channel probe's fetch and WebAssembly checks tell).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response->headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(reply, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  // --- end of workaround -------------------------------------------------------------------------
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const Catalogue& catalogue) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, const_cast<Catalogue*>(&catalogue), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orvanta::gtk
