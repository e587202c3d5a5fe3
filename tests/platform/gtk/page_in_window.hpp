#pragma once
// A real web view for the GTK tests: put in a window, shown, with a page loaded.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorath {

// Adds a new web view to `window`, shows them, loads `html` (relative addresses against
// `base_uri`, which may be null) and runs the main loop until the page has loaded, for a minute
// at most. The view; null when the page did not load.
inline WebKitWebView* show_page_in(GtkWidget* window, const char* html, const char* base_uri) {
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  bool loaded = false;
  const gulong watch = g_signal_connect(view, "load-changed",
                                        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                                          if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                                        }),
                                        &loaded);
  webkit_web_view_load_html(view, html, base_uri);
  const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!loaded && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(view, watch);
  return loaded ? view : nullptr;
}

} // namespace quorath
