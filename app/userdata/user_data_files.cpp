/*
 * Serves the page's JSON documents from the application data folder: settings, triggers, and one
 * map per world and character. It also answers a sound file's bytes and the fonts folder path.
 * Each command first resolves a path through app_data_file or map_path, and both create the
 * folders they need. It then reads through read_json_file and answer_json_or_null, or writes
 * through write_json_atomic, and turns any failure into an error answer that carries its text. A
 * file that does not exist reads as null rather than as an error, and deleting one that does not
 * exist succeeds.
 */
#include "app/userdata/user_data_files.hpp"

#include <algorithm>
#include <cerrno>

#include "base/json_reader.hpp"
#include "platform/files/file_io.hpp"

namespace quorath {

namespace {

constexpr std::string_view settings_file = "settings.json";
constexpr std::string_view triggers_file = "triggers.json";

// Settings and triggers are written in the pretty layout, while maps are written compact.
CommandAnswer save_document(const ApplicationHandle& app, std::string_view file, const JsonValue& value) {
  auto path = app_data_file(app, file);
  if (!path) return CommandAnswer::error(path.error());
  return CommandAnswer::null_or_error(write_json_atomic(*path, value, JsonLayout::Pretty));
}

CommandAnswer load_document(const ApplicationHandle& app, std::string_view file) {
  auto path = app_data_file(app, file);
  if (!path) return CommandAnswer::error(path.error());
  return answer_json_or_null(read_json_file(*path));
}

// The last name of a path as the sound check sees it: trailing separators and "." are skipped.
std::optional<std::string_view> last_name(std::string_view path) {
  // Repeats until neither step changes the path: "a/b/./" loses its '/', then its '.', then the
  // new trailing '/', which leaves "a/b" and the name "b".
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path == "." || path.ends_with("/."))
      path.remove_suffix(1);
    else
      break;
  }
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path made only of "." or separators ends up empty, and ".." names no file, so both give no
  // name and fail the sound check.
  if (name.empty() || name == "..") return std::nullopt;
  return name;
}

} // namespace

SerialLane& user_files_lane() {
  // Never destroyed: a save may still run while the process exits.
  static SerialLane* lane = new SerialLane();
  return *lane;
}

bool is_valid_map_name(std::string_view name) {
  // Only letters, digits, '-' and '_' are allowed, so a name can hold no separator or dot and
  // always stays a single folder or file name under maps.
  if (name.empty() || name.size() > 64) return false;
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::filesystem::path temp_json_path(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  // Only the last extension is replaced: "notes.txt" becomes "notes.json.tmp". A leading dot, as
  // in ".cfg", counts as no extension, which gives ".cfg.json.tmp".
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0)
    name += ".json.tmp";
  else
    name = name.substr(0, dot) + ".json.tmp";
  return path.parent_path() / name;
}

FileResult<JsonValue> parse_json_text(std::string_view text, std::size_t max_depth) {
  auto value = read_json(text, max_depth);
  if (!value) return std::unexpected(json_read_error_text(text, value.error()));
  return std::move(*value);
}

FileResult<std::filesystem::path> app_data_file(const ApplicationHandle& app, std::string_view name) {
  auto folder = app.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  // Because the folder is created here, even a load leaves it behind, and a save never fails just
  // because the folder is new.
  if (auto created = create_folders(*folder); !created) return std::unexpected(created.error().text);
  return *folder / name;
}

FileResult<std::filesystem::path> map_path(const ApplicationHandle& app, std::string_view world,
                                           std::string_view character) {
  if (!is_valid_map_name(world) || !is_valid_map_name(character))
    return std::unexpected("invalid map name: " + std::string(world) + "/" + std::string(character));
  auto folder = app.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  auto world_folder = *folder / "maps" / world;
  if (auto created = create_folders(world_folder); !created) return std::unexpected(created.error().text);
  // A world's folder is the program's own: a link planted in its place would send the map's
  // writes anywhere.
  if (is_symbolic_link(world_folder)) return std::unexpected(os_error_text(ELOOP));
  return world_folder / (std::string(character) + ".json");
}

FileResult<void> write_json_atomic(const std::filesystem::path& path, const JsonValue& value,
                                   JsonLayout layout) {
  std::string bytes = layout == JsonLayout::Pretty ? write_pretty_json(value) : write_compact_json(value);
  if (auto replaced = replace_through_sibling(path, temp_json_path(path), bytes); !replaced)
    return std::unexpected(std::move(replaced.error().text));
  return {};
}

FileResult<std::optional<JsonValue>> read_json_file(const std::filesystem::path& path) {
  auto text = read_file_text(path);
  if (!text) {
    // A missing file is not an error: it becomes the empty optional, which answer_json_or_null
    // turns into a null answer.
    if (text.error().not_found) return std::optional<JsonValue>{};
    return std::unexpected(text.error().text);
  }
  auto value = parse_json_text(*text);
  if (!value) return std::unexpected(value.error());
  return std::optional<JsonValue>(std::move(*value));
}

CommandAnswer answer_json_or_null(const FileResult<std::optional<JsonValue>>& result) {
  if (!result) return CommandAnswer::error(result.error());
  // There are three outcomes: the error text, null for a missing file, or the parsed document.
  if (!*result) return CommandAnswer::null();
  return CommandAnswer::json(**result);
}

bool has_sound_extension(std::string_view path) {
  auto name = last_name(path);
  if (!name) return false;
  auto dot = name->rfind('.');
  // A name that starts with its only dot, such as ".mp3", has no extension. "Song.MP3" gives "mp3"
  // after the ASCII-only lowering below.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string extension(name->substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == "flac" || extension == "wav" || extension == "mp3" || extension == "ogg" ||
         extension == "m4a";
}

CommandAnswer load_settings_command(const ApplicationHandle& app) {
  return load_document(app, settings_file);
}

CommandAnswer save_settings_command(const ApplicationHandle& app, const JsonValue& settings) {
  return save_document(app, settings_file, settings);
}

CommandAnswer load_triggers_command(const ApplicationHandle& app) {
  return load_document(app, triggers_file);
}

CommandAnswer save_triggers_command(const ApplicationHandle& app, const JsonValue& triggers) {
  return save_document(app, triggers_file, triggers);
}

CommandAnswer load_map_command(const ApplicationHandle& app, const std::string& world,
                               const std::string& character) {
  auto path = map_path(app, world, character);
  if (!path) return CommandAnswer::error(path.error());
  return answer_json_or_null(read_json_file(*path));
}

CommandAnswer save_map_command(const ApplicationHandle& app, const std::string& world,
                               const std::string& character, const JsonValue& map) {
  auto path = map_path(app, world, character);
  if (!path) return CommandAnswer::error(path.error());
  return CommandAnswer::null_or_error(write_json_atomic(*path, map, JsonLayout::Compact));
}

CommandAnswer delete_map_command(const ApplicationHandle& app, const std::string& world,
                                 const std::string& character) {
  auto path = map_path(app, world, character);
  if (!path) return CommandAnswer::error(path.error());
  // A map that is already gone counts as deleted, so repeating the call still answers null.
  if (auto removed = remove_file(*path); !removed && !removed.error().not_found)
    return CommandAnswer::error(removed.error().text);
  return CommandAnswer::null();
}

CommandAnswer read_sound_command(const std::string& path) {
  // Only the name is judged: no bytes are read for this check, so the contents need not match the
  // extension.
  if (!has_sound_extension(path)) return CommandAnswer::error("not a sound file: " + path);
  // The page may name any file: a pipe or a device is refused rather than waited on.
  auto bytes = read_file_bytes(path, ReadLimits{.regular_only = true});
  if (!bytes) return CommandAnswer::error(bytes.error().text);
  return CommandAnswer::raw_bytes(std::move(*bytes));
}

CommandAnswer fonts_dir_command(const ApplicationHandle& app) {
  auto folder = app.app_data_dir();
  if (!folder) return CommandAnswer::error(folder.error());
  auto fonts = *folder / "fonts";
  // The folder is created before its path is answered, so the page can count on it existing.
  if (auto created = create_folders(fonts); !created) return CommandAnswer::error(created.error().text);
  // Path bytes that are not UTF-8 become U+FFFD in the answer.
  return CommandAnswer::json(fonts.string());
}

} // namespace quorath
