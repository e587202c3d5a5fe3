#include "platform/gtk/caret_blink.hpp"

#include <array>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorath {
namespace {

// Clearing the selection and setting it back, at the same place, restarts the caret with the
// toolkit's current blink setting; the field keeps its focus, text and selection.
constexpr const char* place_caret_again_script = R"js((() => {
  const field = document.activeElement;
  if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return;
  const start = field.selectionStart, end = field.selectionEnd, direction = field.selectionDirection;
  if (start === null || end === null) return;
  getSelection()?.removeAllRanges();
  field.setSelectionRange(start, end, direction ?? undefined);
})();)js";

// When the carets are placed again after the setting changed: the web views take the setting
// over their own channel, later still on a busy machine, and a caret placed before its view had
// the setting goes on asking for frames.
constexpr std::array<guint, 3> settle_delays_ms{250, 1000, 3000};

gboolean on_user_event(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<CaretBlink*>(data)->wake();
  return FALSE;
}

} // namespace

CaretBlink::~CaretBlink() {
  if (m_timer) g_source_remove(m_timer);
  if (m_settle_timer) g_source_remove(m_settle_timer);
}

void CaretBlink::start() {
  m_settings = gtk_settings_get_default();
  if (!m_settings) return;
  gboolean blinks = FALSE;
  gint timeout_s = 0;
  g_object_get(m_settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-timeout", &timeout_s, nullptr);
  m_desktop_blinks = blinks != FALSE && timeout_s > 0;
  m_timeout_s = static_cast<guint>(timeout_s);
  m_blinking = blinks != FALSE;
  wake();
}

void CaretBlink::watch(GtkWindow* window) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_user_event), this);
  g_signal_connect(window, "button-press-event", G_CALLBACK(on_user_event), this);
}

void CaretBlink::wake() {
  if (!m_desktop_blinks) return;
  set_blinking(true);
  if (m_timer) g_source_remove(m_timer);
  m_timer = g_timeout_add_seconds(
      m_timeout_s,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<CaretBlink*>(data);
        self->m_timer = 0;
        self->set_blinking(false);
        return G_SOURCE_REMOVE;
      },
      this);
}

void CaretBlink::set_blinking(bool blinking) {
  if (blinking == m_blinking) return;
  m_blinking = blinking;
  g_object_set(m_settings, "gtk-cursor-blink", blinking ? TRUE : FALSE, nullptr);
  if (m_settle_timer) {
    g_source_remove(m_settle_timer);
    m_settle_timer = 0;
  }
  if (blinking) return;
  m_settles_done = 0;
  schedule_settle();
}

void CaretBlink::schedule_settle() {
  const guint since_last = m_settles_done == 0 ? 0 : settle_delays_ms[m_settles_done - 1];
  m_settle_timer = g_timeout_add(
      settle_delays_ms[m_settles_done] - since_last,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<CaretBlink*>(data);
        self->m_settle_timer = 0;
        self->settle_carets();
        if (++self->m_settles_done < settle_delays_ms.size()) self->schedule_settle();
        return G_SOURCE_REMOVE;
      },
      this);
}

void CaretBlink::settle_carets() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (child && WEBKIT_IS_WEB_VIEW(child))
      webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(child), place_caret_again_script, -1, nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
  }
  g_list_free(windows);
}

} // namespace quorath
