// The caret's blink on a real X server: it blinks after keys and clicks for the desktop's blink
// timeout and then stays on, so that an idle window with the focus in a field draws nothing.
#include <gtest/gtest.h>

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/caret_blink.hpp"
#include "tests/platform/gtk/page_in_window.hpp"

namespace quorath {
namespace {

bool blinking() {
  gboolean blinks = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-cursor-blink", &blinks, nullptr);
  return blinks != FALSE;
}

void desktop_blinks(bool blinks, int timeout_s) {
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", blinks ? TRUE : FALSE,
               "gtk-cursor-blink-timeout", timeout_s, nullptr);
}

// Runs the main loop until `wanted` holds, for a few seconds at most.
bool turns(bool wanted) {
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (blinking() != wanted && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return blinking() == wanted;
}

void press_key(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = static_cast<GdkWindow*>(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = GDK_KEY_a;
  gboolean handled = FALSE;
  g_signal_emit_by_name(window, "key-press-event", event, &handled);
  gdk_event_free(event);
}

TEST(CaretBlink, StopsAfterTheDesktopsTimeoutAndStartsAgainWithAKey) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  desktop_blinks(true, 1);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(window);
  {
    CaretBlink blink;
    blink.start();
    blink.watch(GTK_WINDOW(window));
    EXPECT_TRUE(blinking());
    EXPECT_TRUE(turns(false)) << "still blinking after the timeout";
    press_key(window);
    EXPECT_TRUE(blinking()) << "a key did not bring the blink back";
    EXPECT_TRUE(turns(false));
  }
  gtk_widget_destroy(window);
}

TEST(CaretBlink, NeverBlinksWhenTheDesktopSaysTheCaretDoesNot) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  desktop_blinks(false, 10);
  CaretBlink blink;
  blink.start();
  blink.wake();
  EXPECT_FALSE(blinking());
}

// Runs `script` in the view's page and gives its result as a string ("" on failure).
std::string evaluate(WebKitWebView* view, const char* script) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* async, gpointer data) {
        auto* out = static_cast<Result*>(data);
        if (JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, nullptr)) {
          char* text = jsc_value_to_string(value);
          out->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        out->done = true;
      },
      &result);
  while (!result.done) g_main_context_iteration(nullptr, TRUE);
  return result.text;
}

TEST(CaretBlink, WhenTheBlinkStopsTheFocusedFieldKeepsItsFocusTextAndSelection) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  desktop_blinks(true, 1);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = show_page_in(window, "<input id=line value='diga ola'><input id=other>", nullptr);
  ASSERT_NE(view, nullptr);
  evaluate(view, R"js(const line = document.getElementById("line");
    line.focus();
    line.setSelectionRange(2, 6, "backward");
    window.placed = 0;
    document.addEventListener("selectionchange", () => ++window.placed);
    "ready")js");
  {
    CaretBlink blink;
    blink.start();
    blink.watch(GTK_WINDOW(window));
    ASSERT_TRUE(turns(false));
    // The caret is placed again a moment after the setting changed.
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (evaluate(view, "String(window.placed > 0)") != "true" && g_get_monotonic_time() < deadline)
      g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(evaluate(view, "String(window.placed > 0)"), "true") << "the caret was not placed again";
  }
  EXPECT_EQ(evaluate(view, R"js((() => {
    const field = document.activeElement;
    return [field.id, field.value, field.selectionStart, field.selectionEnd, field.selectionDirection].join("|");
  })())js"),
            "line|diga ola|2|6|backward");
  gtk_widget_destroy(window);
}

} // namespace
} // namespace quorath
