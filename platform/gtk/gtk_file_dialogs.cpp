#include "platform/gtk/gtk_file_dialogs.hpp"

#include <future>
#include <memory>

#include <gtk/gtk.h>

#include "platform/gtk/main_thread.hpp"

namespace quorath {

namespace {

// One open dialog: the chooser (whose reference it holds) and where its answer goes.
struct OpenDialog {
  GtkFileChooserNative* chooser{nullptr};
  std::promise<FileDialogResult> answer;
};

FileDialogResult chosen_file(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (!file) return std::unexpected(std::string("the file dialog gave no file"));
  FileDialogResult result(std::in_place);
  if (gchar* path = g_file_get_path(file)) {
    result = std::optional<std::filesystem::path>(path);
    g_free(path);
  } else {
    gchar* uri = g_file_get_uri(file);
    result = std::unexpected("the chosen location is not a file path: " + std::string(uri ? uri : "?"));
    g_free(uri);
  }
  g_object_unref(file);
  return result;
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  if (response == GTK_RESPONSE_ACCEPT)
    open->answer.set_value(chosen_file(GTK_FILE_CHOOSER(native)));
  else
    open->answer.set_value(FileDialogResult(std::in_place));
  g_object_unref(open->chooser);
}

void present(const FileDialogRequest& request, std::unique_ptr<OpenDialog> open) {
  const bool save = request.kind == FileDialogKind::Save;
  // No title and no parent window: the toolkit's own defaults.
  open->chooser = gtk_file_chooser_native_new(
      nullptr, nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->chooser);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filter.name.c_str());
  for (const std::string& extension : request.filter.extensions)
    gtk_file_filter_add_pattern(filter, case_insensitive_pattern(extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter); // takes the floating reference
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.default_name) gtk_file_chooser_set_current_name(chooser, request.default_name->c_str());
  }
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(open->chooser);
  g_signal_connect(native, "response", G_CALLBACK(on_response), open.release());
  gtk_native_dialog_show(native);
}

} // namespace

std::string case_insensitive_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = g_ascii_tolower(c);
    const char upper = g_ascii_toupper(c);
    if (lower == upper) {
      pattern.push_back(c);
    } else {
      pattern += {'[', lower, upper, ']'};
    }
  }
  return pattern;
}

FileDialogResult GtkFileDialogs::show(const FileDialogRequest& request) {
  // Waiting here on the event-loop thread would stop the loop that presents the dialog.
  if (on_main_thread())
    return std::unexpected(std::string("a file dialog cannot wait on the event-loop thread"));
  auto open = std::make_unique<OpenDialog>();
  std::future<FileDialogResult> answer = open->answer.get_future();
  auto shown = std::make_shared<std::unique_ptr<OpenDialog>>(std::move(open));
  if (!post_to_main([request, shown] { present(request, std::move(*shown)); }))
    return std::unexpected(std::string(event_loop_gone_text));
  try {
    return answer.get();
  } catch (const std::future_error&) {
    // The dialog was dropped unanswered while the event loop shut down.
    return std::unexpected(std::string(event_loop_gone_text));
  }
}

} // namespace quorath
