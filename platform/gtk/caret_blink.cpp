#include "platform/gtk/caret_blink.hpp"

#include <gtk/gtk.h>

namespace quorath {
namespace {

gboolean on_user_event(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<CaretBlink*>(data)->wake();
  return FALSE;
}

} // namespace

CaretBlink::~CaretBlink() {
  if (m_timer) g_source_remove(m_timer);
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
}

} // namespace quorath
