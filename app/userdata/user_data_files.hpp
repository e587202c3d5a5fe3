#pragma once
// The page's own JSON documents in the application data folder: settings, triggers and one map
// per world and character, written atomically through a "json.tmp" sibling; plus the bytes of a
// sound file and the path of the "fonts" folder. The documents are stored without any check of
// their shape. The commands run on one lane, in the order of their calls: a save waits for its
// bytes to reach the disk, which must never hold the thread that delivers page calls.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_reader.hpp"
#include "base/json_value.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/runtime/serial_lane.hpp"

namespace quorath {

enum class JsonLayout { Pretty, Compact };

template <typename T>
using FileResult = std::expected<T, std::string>;

// The lane of every command of this file.
SerialLane& user_files_lane();

// 1 to 64 bytes, each an ASCII letter, digit, '-' or '_'.
bool is_valid_map_name(std::string_view name);
// "settings.json" -> "settings.json.tmp"; a name without extension gets ".json.tmp".
std::filesystem::path temp_json_path(const std::filesystem::path& path);
// The JSON reader's message with the line and column: "trailing characters at line 1 column 4".
FileResult<JsonValue> parse_json_text(std::string_view text, std::size_t max_depth = max_json_depth);

// A file directly in the application data folder, which is created first.
FileResult<std::filesystem::path> app_data_file(const ApplicationHandle& app, std::string_view name);
// Checks both names, creates maps/<world>/ and gives maps/<world>/<character>.json; a world
// folder that is a symbolic link is refused.
FileResult<std::filesystem::path> map_path(const ApplicationHandle& app, std::string_view world,
                                           std::string_view character);
// Writes the value through the temporary sibling and renames it over the target; the target
// keeps its old contents when anything fails.
FileResult<void> write_json_atomic(const std::filesystem::path& path, const JsonValue& value,
                                   JsonLayout layout);
// The parsed file; none when it does not exist.
FileResult<std::optional<JsonValue>> read_json_file(const std::filesystem::path& path);
CommandAnswer answer_json_or_null(const FileResult<std::optional<JsonValue>>& result);

// The extension of the path's last name when it is a sound extension (case-insensitive).
bool has_sound_extension(std::string_view path);

// The page's commands on these files, handed their arguments by the dispatcher.
CommandAnswer load_settings_command(const ApplicationHandle& app);
CommandAnswer save_settings_command(const ApplicationHandle& app, const JsonValue& settings);
CommandAnswer load_triggers_command(const ApplicationHandle& app);
CommandAnswer save_triggers_command(const ApplicationHandle& app, const JsonValue& triggers);
CommandAnswer load_map_command(const ApplicationHandle& app, const std::string& world,
                               const std::string& character);
CommandAnswer save_map_command(const ApplicationHandle& app, const std::string& world,
                               const std::string& character, const JsonValue& map);
CommandAnswer delete_map_command(const ApplicationHandle& app, const std::string& world,
                                 const std::string& character);
CommandAnswer read_sound_command(const std::string& path);
CommandAnswer fonts_dir_command(const ApplicationHandle& app);

} // namespace quorath
