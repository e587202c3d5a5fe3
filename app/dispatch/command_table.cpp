/*
 * Builds, at compile time, the one table of page commands and the lookups over it. Each row joins
 * a name, a run mode and a summary to the handler that declare or declare_on_lane makes from a
 * function and its parameter list. The consteval constructor throws when a row's mode and handler
 * disagree, so such a row fails to compile. The static_asserts pin the row count, the number of
 * rows that run at once and a non-empty doc on each row. command_table, command_names and
 * find_command all read that same array, so names and rows keep one order.
 */
#include "app/dispatch/command_table.hpp"

#include <algorithm>
#include <array>

#include "app/basic_commands/basic_commands.hpp"
#include "app/connection/connection_commands.hpp"
#include "app/connection/session_config_reader.hpp"
#include "app/dialogs/file_dialog_commands.hpp"
#include "app/glyph_service/font_spec_reader.hpp"
#include "app/glyph_service/glyph_commands.hpp"
#include "app/glyph_service/glyph_service.hpp"
#include "app/passwords/world_passwords.hpp"
#include "app/updates/pending.hpp"
#include "app/updates/update_checker.hpp"
#include "app/updates/update_commands.hpp"
#include "app/userdata/user_data_files.hpp"
#include "app/windows/chat_bounds.hpp"
#include "app/windows/window_handlers.hpp"

namespace quorath {

namespace {

using namespace param;

// Wraps record so a row can write session_config("config"): the page passes the settings as one
// object or array, and parse_session_config reads and checks its fields. When the value cannot be
// read, pull_parameters stops at it and that refusal answers the call before the handler runs.
consteval auto session_config(ParameterKey key) {
  return record<parse_session_config>(key);
}
// The same for the font spec of rasterize and font_metrics, read by read_font_spec. Both are task
// rows, so this reading happens inside the spawned task, not where the call is delivered.
consteval auto font_spec(ParameterKey key) {
  return record<read_font_spec>(key);
}
// Named parameters that several rows share: glyphs goes to the three font rows, and pending and
// updater go to check_update and install_update, so each of those rows names the same key.
constexpr auto glyphs = managed<GlyphService>("glyphs");
constexpr auto pending = managed<Pending>("pending");
constexpr auto updater = managed<UpdateFacility>("updater");

// The answers (AnswerShape) and what a command reaches (Touches) of the rows' summaries.
using enum AnswerShape;
using enum Touches;

// Each row declares its parameters in their reading order; rows without a handler belong to
// units that fill them in themselves. The summary is what the page's command list tells of it.
constexpr std::array commands{
    CommandDescriptor{
        "connect",
        RunMode::AtOnce,
        {Number, Network | Keychain,
         "Opens a connection to a game server and answers its id at once; its progress comes as "
         "messages on onEvent. With a username the world's stored password logs in."},
        declare<connect_command, calling_window, text("host"), u16("port"), session_config("config"),
                text("worldId"), optional_text("username"), page_channel("onEvent")>},
    CommandDescriptor{"disconnect",
                      RunMode::AtOnce,
                      {Null, Network, "Closes the connection; answers null even when it is gone."},
                      declare<disconnect_command, u32("id")>},
    CommandDescriptor{"send_lines",
                      RunMode::AtOnce,
                      {Null, Network, "Sends each line to the server, in order, with its echo."},
                      declare<send_lines_command, u32("id"), texts("lines")>},
    CommandDescriptor{"set_allow_gmcp",
                      RunMode::AtOnce,
                      {Null, Network, "Turns GMCP on or off for the connection."},
                      declare<set_allow_gmcp_command, u32("id"), boolean("allowed")>},
    CommandDescriptor{"set_comm_in_main",
                      RunMode::AtOnce,
                      {Null, Network, "Whether channel talk also shows in the main stream."},
                      declare<set_comm_in_main_command, u32("id"), boolean("enabled")>},
    CommandDescriptor{"reconfigure",
                      RunMode::AtOnce,
                      {Null, Network | Keychain,
                       "Applies the password prompt, local echo and character set of config, and the "
                       "login, to a live connection."},
                      declare<reconfigure_command, u32("id"), session_config("config"), text("worldId"),
                              optional_text("username")>},
    CommandDescriptor{"set_world_password",
                      RunMode::AtOnce,
                      {Null, Keychain, "Stores the world's password in the keychain; null deletes it."},
                      declare_on_lane<&keychain_lane, set_world_password_command, text("worldId"),
                                      optional_text("password")>},
    CommandDescriptor{"has_world_password",
                      RunMode::AtOnce,
                      {Boolean, Keychain, "Whether the keychain holds a password for the world."},
                      declare_on_lane<&keychain_lane, has_world_password_command, text("worldId")>},
    CommandDescriptor{"load_settings",
                      RunMode::AtOnce,
                      {Json, Files, "The stored settings document; null when none is stored."},
                      declare_on_lane<&user_files_lane, load_settings_command, application>},
    CommandDescriptor{
        "save_settings",
        RunMode::AtOnce,
        {Null, Files, "Stores the settings document in place of the last one."},
        declare_on_lane<&user_files_lane, save_settings_command, application, json("settings")>},
    CommandDescriptor{"load_triggers",
                      RunMode::AtOnce,
                      {Json, Files, "The stored triggers document; null when none is stored."},
                      declare_on_lane<&user_files_lane, load_triggers_command, application>},
    CommandDescriptor{
        "save_triggers",
        RunMode::AtOnce,
        {Null, Files, "Stores the triggers document in place of the last one."},
        declare_on_lane<&user_files_lane, save_triggers_command, application, json("triggers")>},
    CommandDescriptor{
        "load_map",
        RunMode::AtOnce,
        {Json, Files, "The stored map of a world's character; null when none is stored."},
        declare_on_lane<&user_files_lane, load_map_command, application, text("world"), text("character")>},
    CommandDescriptor{"save_map",
                      RunMode::AtOnce,
                      {Null, Files, "Stores the map of a world's character in place of the last one."},
                      declare_on_lane<&user_files_lane, save_map_command, application, text("world"),
                                      text("character"), json("map")>},
    CommandDescriptor{
        "delete_map",
        RunMode::AtOnce,
        {Null, Files, "Removes the stored map of a world's character."},
        declare_on_lane<&user_files_lane, delete_map_command, application, text("world"), text("character")>},
    CommandDescriptor{"read_sound",
                      RunMode::AtOnce,
                      {Bytes, Files, "The bytes of a sound file, unchanged."},
                      declare_on_lane<&user_files_lane, read_sound_command, text("path")>},
    CommandDescriptor{"fonts_dir",
                      RunMode::AtOnce,
                      {Text, Files, "The path of the user's fonts folder, made when missing."},
                      declare_on_lane<&user_files_lane, fonts_dir_command, application>},
    CommandDescriptor{"platform",
                      RunMode::AtOnce,
                      {Text, Nothing, "The name of the operating system."},
                      declare<platform_command>},
    CommandDescriptor{"is_dev_build",
                      RunMode::AtOnce,
                      {Boolean, Nothing, "Whether this is a development build: false."},
                      declare<is_dev_build_command>},
    CommandDescriptor{"system_beep",
                      RunMode::AtOnce,
                      {Boolean, Nothing, "Answers false and plays no sound."},
                      declare<is_dev_build_command>},
    CommandDescriptor{"set_translucent",
                      RunMode::AtOnce,
                      {Null, Nothing, "Leaves the window as it is and answers null."},
                      declare<set_translucent_command, calling_window, boolean("enabled")>},
    CommandDescriptor{"close_chat_window",
                      RunMode::AtOnce,
                      {Null, Nothing, "Closes the calling window's chat window, if it has one."},
                      declare<close_chat_window_command, application, calling_window>},
    CommandDescriptor{
        "open_chat_window",
        RunMode::Task,
        {Null, Nothing, "Opens the calling window's chat window at bounds, or moves it there."},
        declare<open_chat_window_command, application, calling_window, record<read_chat_bounds>("bounds")>},
    CommandDescriptor{"new_window",
                      RunMode::Task,
                      {Null, Nothing, "Opens a further main window of the given width."},
                      declare<new_window_command, application, f64("width")>},
    CommandDescriptor{"pick_sound",
                      RunMode::Task,
                      {TextOrNull, Nothing, "Lets the user choose a sound file; null when cancelled."},
                      declare<pick_sound_command, application>},
    CommandDescriptor{"list_import",
                      RunMode::Task,
                      {Json, Files,
                       "Lets the user choose a trigger and alias list and answers its file name and bytes; "
                       "null when cancelled."},
                      declare<list_import_command, application>},
    CommandDescriptor{"list_export",
                      RunMode::Task,
                      {TextOrNull, Files,
                       "Lets the user choose where to save a trigger and alias list and writes data there; "
                       "answers the path, null when cancelled."},
                      declare<list_export_command, application, bytes("data"), text("fileName")>},
    CommandDescriptor{
        "import_pick",
        RunMode::Task,
        {Json, Files, "Lets the user choose a settings export and answers its JSON; null when cancelled."},
        declare<import_pick_command, application>},
    CommandDescriptor{"export_all",
                      RunMode::Task,
                      {TextOrNull, Files,
                       "Lets the user choose where to save the settings export, with every stored map; "
                       "answers the path, null when cancelled."},
                      declare<export_all_command, application, json("export"), text("fileName")>},
    CommandDescriptor{
        "check_update",
        RunMode::Task,
        {Json, Network, "Asks the update server for a newer version: its version and notes, or null."},
        declare<check_update_command, application, pending, updater>},
    CommandDescriptor{"install_update",
                      RunMode::Task,
                      {Never, Network | Files,
                       "Downloads, checks and installs the update that check_update found, then restarts; "
                       "only a failure is answered."},
                      declare<install_update_command, application, pending, updater>},
    CommandDescriptor{"rasterize",
                      RunMode::Task,
                      {Json, Files, "The glyph bitmaps of chars in the font of spec."},
                      declare<rasterize_command, glyphs, font_spec("spec"), text("chars")>},
    CommandDescriptor{"font_metrics",
                      RunMode::Task,
                      {Json, Files, "The cell metrics of the font of spec."},
                      declare<font_metrics_command, glyphs, font_spec("spec")>},
    CommandDescriptor{"font_families",
                      RunMode::Task,
                      {Json, Files, "The font families the glyph service can draw with."},
                      declare<font_families_command, glyphs>},
};

// All 34 rows, as the header says. Adding or removing a command means changing this count and that
// comment, and writing the page's command list anew, since its build test fails while the list and
// the table differ.
static_assert(commands.size() == 34);
// 22 rows run at once and 12 are tasks. At-once rows are answered in call order through the page
// answer order, and the keychain and user-file rows among them run on keychain_lane or
// user_files_lane behind that lane's earlier work. Task rows are spawned detached and answer when
// done, so moving a row to the other mode changes when its answer can come.
static_assert(std::ranges::count(commands, RunMode::AtOnce, &CommandDescriptor::mode) == 22);
static_assert(std::ranges::none_of(commands, [](const auto& row) { return row.summary.doc.empty(); }),
              "every command tells the page what it does");

// Built at compile time by copying each row's name in table order, so command_names()[i] names
// command_table()[i]. The array has static storage, so the span that command_names returns stays
// valid.
constexpr auto names = [] {
  std::array<std::string_view, commands.size()> out{};
  std::ranges::transform(commands, out.begin(), &CommandDescriptor::name);
  return out;
}();

} // namespace

// A view over the constant array, with no copying, valid for the whole program; dispatch_command
// hands this same table to dispatch_from.
std::span<const CommandDescriptor> command_table() {
  return commands;
}

// A command that is left out of this list cannot be called by the page, even when its row exists,
// because the list follows the table row for row.
std::span<const std::string_view> command_names() {
  return names;
}

// Linear search with exact byte comparison, the same match that dispatch_from makes; if two rows
// shared a name, the first would win. Every row here is built with declare or declare_on_lane,
// which always sets one handler pointer, so any row found here has a handler.
const CommandDescriptor* find_command(std::string_view name) {
  auto it = std::ranges::find(commands, name, &CommandDescriptor::name);
  // For example, find_command("Connect") gives null, since its first byte differs from "connect",
  // while find_command("connect") gives the first row.
  return it == commands.end() ? nullptr : &*it;
}

} // namespace quorath
