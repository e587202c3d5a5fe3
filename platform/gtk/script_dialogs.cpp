/*
 * Replaces WebKit's alert and confirm with GTK message dialogs, run modally over the page's
 * toplevel window. Returning TRUE tells WebKit that the dialog was handled.
 */
#include "platform/gtk/script_dialogs.hpp"

#include <gtk/gtk.h>

namespace quorath {
namespace {

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)
    return FALSE; // prompts and leave-page questions keep WebKit's own dialogs
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The view may not sit in a window yet; the dialog then has no parent and an empty title.
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* message = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK,
      "%s", webkit_script_dialog_get_message(dialog));
  const gchar* title = parent ? gtk_window_get_title(parent) : nullptr;
  gtk_window_set_title(GTK_WINDOW(message), title ? title : "");
  // gtk_dialog_run blocks in a nested main loop until the user answers, and the page waits for
  // that answer.
  const gint response = gtk_dialog_run(GTK_DIALOG(message));
  gtk_widget_destroy(message);
  // confirm answers true only when the user picks OK.
  if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  return TRUE;
}

} // namespace

void connect_native_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

} // namespace quorath
