/*
 * Answers every request under the program's own URI scheme. register_asset_scheme hands serve the
 * shell description as user data, and serve checks the request's host against the description's
 * origin, looks the path up with find_asset, and answers either with a not-found error or with a
 * 200 response whose body is the asset's bytes. One description is shared by pointer across all
 * requests, so it has to outlive the web context.
 */
#include "platform/gtk/asset_scheme.hpp"

#include <string>
#include <vector>

#include <libsoup/soup.h>

#include "platform/gtk/gobject_ptr.hpp"

namespace quorath {
namespace {

// Both failures, an unknown host and the asset lookup's own error text, reach the page as a
// not-found I/O error carrying that text.
void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const ShellDescription& description = *static_cast<const ShellDescription*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string path = raw_path ? raw_path : "";

  // Only the program's own host serves pages; any other host under the scheme is unknown.
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  // A URI that does not parse, or that has no host, gives an empty host, which is compared against
  // the origin like any other.
  const std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  if (parsed) g_uri_unref(parsed);
  if (host != description.origin.host) {
    fail(request, "no such page: " + uri);
    return;
  }

  auto asset = description.find_asset(path);
  if (!asset) {
    fail(request, asset.error());
    return;
  }

  // The length is read before the bytes are moved out of the asset.
  const gsize length = asset->bytes.size();
  // The bytes move to the heap so that the GBytes can own them without a copy. The free function
  // deletes the vector once the last reference goes, and the stream still holds one after the
  // local unref.
  auto* owned = new std::vector<std::uint8_t>(std::move(asset->bytes));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
      owned);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
  g_bytes_unref(body);

  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  // The content type goes into the headers as well: once headers are set, WebKit no longer
  // takes it from the response's own field, and scripts without one are refused.
  const char* content_type = asset->content_type.c_str();
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  if (!asset->content_policy.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", asset->content_policy.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_asset_scheme(WebKitWebContext* context, const ShellDescription& description) {
  const std::string& scheme = description.origin.scheme;
  // There is no destroy notify, so the description is never freed through the scheme; the
  // const_cast only fits it into the user-data pointer.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                         const_cast<ShellDescription*>(&description), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the scheme secure and CORS-enabled lets its pages count as a secure origin and be
  // reached by cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace quorath
