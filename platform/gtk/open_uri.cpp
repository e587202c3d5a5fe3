/*
 * Opens a URI with GIO's default application for its scheme and returns GIO's error text on
 * failure.
 */
#include "platform/gtk/open_uri.hpp"

#include <string>

#include <gio/gio.h>

namespace quorath {

ShellResult<void> open_with_default_handler(std::string_view uri) {
  const std::string text(uri);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
    // Without a GError, the message names the URI.
    std::string message = error ? error->message : "no handler for " + text;
    if (error) g_error_free(error);
    return std::unexpected(message);
  }
  return {};
}

} // namespace quorath
