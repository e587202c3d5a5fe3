#include "platform/gtk/close_after_saving.hpp"

namespace quorath {
namespace {

constexpr guint page_save_limit_ms = 2000;

// The page's own hook; a page without one closes at once.
constexpr const char* save_before_close =
    "if (typeof window.quorathBeforeClose === 'function') "
    "await window.quorathBeforeClose(); return null;";

// Shared by the page's answer and the time limit; the answer, which always comes (cancelled at
// the time limit), frees it.
struct PendingClose {
  GtkWidget* window{nullptr};
  GCancellable* cancellable{nullptr};
  guint limit{0};

  void destroy_window() {
    if (window == nullptr) return;
    GtkWidget* going = window;
    g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    window = nullptr;
    gtk_widget_destroy(going);
  }
};

gboolean on_limit(gpointer data) {
  auto* pending = static_cast<PendingClose*>(data);
  pending->limit = 0;
  g_cancellable_cancel(pending->cancellable);
  pending->destroy_window();
  return G_SOURCE_REMOVE;
}

void on_page_saved(GObject* view, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingClose*>(data);
  // The outcome does not matter: a page that failed to save has told its user already.
  if (JSCValue* value =
          webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(value);
  if (pending->limit != 0) g_source_remove(pending->limit);
  pending->destroy_window();
  g_object_unref(pending->cancellable);
  delete pending;
}

} // namespace

void close_after_page_saves(PageWindow& page) {
  if (page.closing) return;
  page.closing = true;
  auto* pending = new PendingClose{};
  pending->window = GTK_WIDGET(page.window.get());
  g_object_add_weak_pointer(G_OBJECT(pending->window), reinterpret_cast<gpointer*>(&pending->window));
  pending->cancellable = g_cancellable_new();
  pending->limit = g_timeout_add(page_save_limit_ms, on_limit, pending);
  webkit_web_view_call_async_javascript_function(page.view.get(), save_before_close, -1, nullptr, nullptr,
                                                 nullptr, pending->cancellable, on_page_saved, pending);
}

} // namespace quorath
