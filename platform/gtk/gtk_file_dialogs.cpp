/*
 * Runs file dialogs for worker threads. GtkFileDialogs::show hands an OpenDialog to the event loop
 * and blocks on its promise. present builds the native chooser there and gives the OpenDialog to
 * the response signal. on_response takes it back, turns the choice into a FileDialogResult,
 * remembers the chosen file's folder under the filter's name and fulfils the promise. An empty
 * optional in the result means no file was chosen.
 */
#include "platform/gtk/gtk_file_dialogs.hpp"

#include <algorithm>
#include <future>
#include <memory>

#include <gtk/gtk.h>

#include "platform/gtk/main_thread.hpp"

namespace quorath {

namespace {

// One open dialog: the chooser (whose reference it holds) and where its answer goes.
struct OpenDialog {
  GtkFileChooserNative* chooser{nullptr};
  FileFilter filter;
  std::promise<FileDialogResult> answer;
};

StartFolders& start_folders() {
  // Made on first use, on the event-loop thread, and kept for the life of the process; every
  // filter starts at the home folder.
  static StartFolders folders(g_get_home_dir());
  return folders;
}

// "Sounds" reads "sounds" inside a sentence; a name with more capitals ("Quorath Client
// settings") is a proper name and stays.
std::string inside_sentence(const std::string& name) {
  // Checks every letter after the first, so "Sounds" becomes "sounds" while "Triggers and Aliases"
  // stays as it is.
  const bool more_capitals = std::any_of(name.begin() + (name.empty() ? 0 : 1), name.end(),
                                         [](char c) { return g_ascii_isupper(c); });
  if (name.empty() || more_capitals || !g_ascii_isupper(name[0])) return name;
  return static_cast<char>(g_ascii_tolower(name[0])) + name.substr(1);
}

FileDialogResult chosen_file(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (!file) return std::unexpected(std::string("the file dialog gave no file"));
  FileDialogResult result(std::in_place);
  if (gchar* path = g_file_get_path(file)) {
    result = std::optional<std::filesystem::path>(path);
    g_free(path);
  } else {
    // A location with no local path comes back as an error that names its URI.
    gchar* uri = g_file_get_uri(file);
    result = std::unexpected("the chosen location is not a file path: " + std::string(uri ? uri : "?"));
    g_free(uri);
  }
  g_object_unref(file);
  return result;
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  // Takes back ownership of the OpenDialog released in present, so the OpenDialog is freed on
  // every response, accepted or not.
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    FileDialogResult result = chosen_file(GTK_FILE_CHOOSER(native));
    // Only a real path moves the filter's start folder.
    if (result && *result) start_folders().chosen(open->filter, **result);
    open->answer.set_value(std::move(result));
  } else
    open->answer.set_value(FileDialogResult(std::in_place));
  g_object_unref(open->chooser);
}

void present(const FileDialogRequest& request, std::unique_ptr<OpenDialog> open) {
  const bool save = request.kind == FileDialogKind::Save;
  // No parent window: the toolkit's own default.
  const std::string title = file_dialog_title(request);
  open->filter = request.filter;
  open->chooser = gtk_file_chooser_native_new(
      title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->chooser);
  // Not the process's working folder, which means nothing to the user.
  gtk_file_chooser_set_current_folder(chooser, start_folders().folder_for(request.filter).c_str());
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
  // From here the signal data owns the OpenDialog until on_response runs.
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
      // Example: 'a' gives "[aA]". Digits and other characters without case stay as they are, so
      // "mp3" becomes "*.[mM][pP]3".
      pattern += {'[', lower, upper, ']'};
    }
  }
  return pattern;
}

std::string file_dialog_title(const FileDialogRequest& request) {
  const std::string what = inside_sentence(request.filter.name);
  return request.kind == FileDialogKind::Save ? "Save " + what + " as" : "Choose a file of " + what;
}

const std::filesystem::path& StartFolders::folder_for(const FileFilter& filter) const {
  auto last = m_last.find(filter.name);
  return last == m_last.end() ? m_home : last->second;
}

void StartFolders::chosen(const FileFilter& filter, const std::filesystem::path& file) {
  // A bare file name has no parent, so the filter keeps its earlier folder.
  if (file.has_parent_path()) m_last[filter.name] = file.parent_path();
}

FileDialogResult GtkFileDialogs::show(const FileDialogRequest& request) {
  // Waiting here on the event-loop thread would stop the loop that presents the dialog.
  if (on_main_thread())
    return std::unexpected(std::string("a file dialog cannot wait on the event-loop thread"));
  auto open = std::make_unique<OpenDialog>();
  std::future<FileDialogResult> answer = open->answer.get_future();
  // The posted lambda moves the OpenDialog out when it runs. If the lambda is dropped without
  // running, the OpenDialog and its promise go with it, and answer.get() throws the broken-promise
  // future_error caught below.
  auto shown = std::make_shared<std::unique_ptr<OpenDialog>>(std::move(open));
  if (!post_to_main([request, shown] { present(request, std::move(*shown)); }))
    return std::unexpected(std::string(event_loop_gone_text));
  try {
    // Blocks this worker thread until on_response sets the value.
    return answer.get();
  } catch (const std::future_error&) {
    // The dialog was dropped unanswered while the event loop shut down.
    return std::unexpected(std::string(event_loop_gone_text));
  }
}

} // namespace quorath
