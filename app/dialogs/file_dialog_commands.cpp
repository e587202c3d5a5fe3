/*
 * Implements the file-dialog commands as coroutines. Each command builds a FileDialogRequest, and
 * with_chosen_file awaits choose_file, which runs the native dialog through run_blocking. A cancel
 * becomes null, a dialog error becomes its text, and a chosen path becomes whatever the command's
 * lambda answers. Reads either cap the size or require a regular file, and writes go through
 * replace_file and answer the path. export_all_command reads the data folder and the maps before
 * its dialog, so a failure there shows no dialog at all.
 */
#include "app/dialogs/file_dialog_commands.hpp"

#include <exception>
#include <utility>

#include "app/dialogs/export_document.hpp"
#include "app/dialogs/list_file_contents.hpp"
#include "app/userdata/user_data_files.hpp"
#include "platform/dialogs/file_dialogs.hpp"
#include "platform/files/file_io.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {

namespace {

constexpr std::string_view lists_filter = "Triggers and aliases";
constexpr std::string_view export_filter = "Quorath Client settings";
constexpr std::string_view not_an_export_prefix = "not an Quorath Client export: ";
// Far above any real export, which holds the settings and a few maps of text.
constexpr std::size_t max_import_bytes = std::size_t{16} << 20;

// Open dialogs carry no default name, and choose_file fills in the call id.
FileDialogRequest open_dialog(std::string_view filter, std::vector<std::string> extensions) {
  return {FileDialogKind::Open, FileFilter{std::string(filter), std::move(extensions)}, std::nullopt, {}};
}

FileDialogRequest save_dialog(std::string_view filter, std::string extension, std::string default_name) {
  return {FileDialogKind::Save,
          FileFilter{std::string(filter), {std::move(extension)}},
          std::move(default_name),
          {}};
}

// Shows the dialog on a thread of the blocking pool, which waits while it is open.
asio::awaitable<FileDialogResult> choose_file(const ApplicationHandle& app, FileDialogRequest request) {
  // The call id is set from app before the request is moved into the step.
  request.call_id = app.call_id();
  // The step captures app and the request by value, so it holds everything it uses on the pool
  // thread.
  auto step = [app, request = std::move(request)]() -> FileDialogResult {
    auto dialogs = app.state().get<NativeDialogs>();
    // Missing dialog state, or state without a backend, becomes an error result.
    if (!dialogs || !dialogs->backend)
      return std::unexpected(std::string("this shell has no native file dialogs"));
    try {
      // Exceptions from the backend become error text, so none is thrown out through run_blocking.
      return dialogs->backend->show(request);
    } catch (const std::exception& error) {
      return std::unexpected("the file dialog failed: " + std::string(error.what()));
    }
  };
  FileDialogResult result = co_await run_blocking(std::move(step));
  co_return result;
}

CommandAnswer path_answer(const std::filesystem::path& path) {
  return CommandAnswer::json(JsonValue(path.string()));
}

// The common dialog step: null when nothing was chosen, the dialog's error text, or what `then`
// answers for the chosen path. GCC 12 miscompiles lambda temporaries inside a co_await
// expression, so callers pass named ones.
template <typename Then>
asio::awaitable<CommandAnswer> with_chosen_file(const ApplicationHandle& app, FileDialogRequest request,
                                                Then then) {
  FileDialogResult chosen = co_await choose_file(app, std::move(request));
  if (!chosen) co_return CommandAnswer::error(std::move(chosen.error()));
  // The outer check catches a dialog error and the inner check a cancel. Only a chosen path
  // reaches then.
  if (!*chosen) co_return CommandAnswer::null();
  co_return then(**chosen);
}

CommandAnswer write_chosen_file(const std::filesystem::path& path, std::string_view bytes) {
  // replace_file's error text is answered as it is, and on success the answer is the path.
  if (auto written = replace_file(path, bytes); !written)
    return CommandAnswer::error(std::move(written.error().text));
  return path_answer(path);
}

} // namespace

asio::awaitable<CommandAnswer> pick_sound_command(ApplicationHandle app) {
  FileDialogRequest request = open_dialog("Sounds", {"wav", "mp3", "ogg", "flac", "m4a"});
  auto answer_path = [](const std::filesystem::path& path) { return path_answer(path); };
  CommandAnswer answer = co_await with_chosen_file(app, std::move(request), std::move(answer_path));
  co_return answer;
}

asio::awaitable<CommandAnswer> list_import_command(ApplicationHandle app) {
  FileDialogRequest request = open_dialog(lists_filter, {"triggers", "mct", "mca", "mci", "mcl"});
  auto read_list = [](const std::filesystem::path& path) {
    // Only regular files are read, so choosing something else gives the read error's text.
    auto bytes = read_file_bytes(path, ReadLimits{.regular_only = true});
    if (!bytes) return CommandAnswer::error(std::move(bytes.error().text));
    // The answer is raw JSON text that list_file_contents builds from the file name and its bytes.
    return CommandAnswer::json_text(list_file_contents(path.filename().string(), *bytes));
  };
  CommandAnswer answer = co_await with_chosen_file(app, std::move(request), std::move(read_list));
  co_return answer;
}

asio::awaitable<CommandAnswer> list_export_command(ApplicationHandle app, std::vector<std::uint8_t> data,
                                                   std::string file_name) {
  FileDialogRequest request = save_dialog(lists_filter, "triggers", std::move(file_name));
  // The bytes are moved into the lambda and written exactly as given, viewed as characters.
  auto write_list = [bytes = std::move(data)](const std::filesystem::path& path) {
    return write_chosen_file(path,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  CommandAnswer answer = co_await with_chosen_file(app, std::move(request), std::move(write_list));
  co_return answer;
}

asio::awaitable<CommandAnswer> import_pick_command(ApplicationHandle app) {
  FileDialogRequest request = open_dialog(export_filter, {"quorath"});
  auto read_export = [](const std::filesystem::path& path) {
    auto text = read_file_text(path, ReadLimits{.max_bytes = max_import_bytes, .regular_only = true});
    if (!text) return CommandAnswer::error(std::move(text.error().text));
    auto document = parse_json_text(*text, max_export_depth);
    // A parse failure is answered with the prefix followed by the parser's own error text.
    if (!document) return CommandAnswer::error(std::string(not_an_export_prefix) + document.error());
    return CommandAnswer::json(*document);
  };
  CommandAnswer answer = co_await with_chosen_file(app, std::move(request), std::move(read_export));
  co_return answer;
}

asio::awaitable<CommandAnswer> export_all_command(ApplicationHandle app, JsonValue document,
                                                  std::string file_name) {
  // Everything that can fail without the user is done before the dialog is shown.
  auto folder = app.app_data_dir();
  if (!folder) co_return CommandAnswer::error(std::move(folder.error()));
  auto maps = collect_maps(*folder);
  if (!maps) co_return CommandAnswer::error(std::move(maps.error()));
  auto export_document = add_maps(std::move(document), std::move(*maps));
  if (!export_document) co_return CommandAnswer::error(std::move(export_document.error()));
  FileDialogRequest request = save_dialog(export_filter, "quorath", std::move(file_name));
  // The finished document is moved into the lambda and serialized only after a path is chosen, so
  // a cancel writes nothing.
  auto write_export = [document = std::move(*export_document)](const std::filesystem::path& path) {
    return write_chosen_file(path, write_pretty_json(document));
  };
  CommandAnswer answer = co_await with_chosen_file(app, std::move(request), std::move(write_export));
  co_return answer;
}

} // namespace quorath
