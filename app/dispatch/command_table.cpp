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

consteval auto session_config(ParameterKey key) {
  return record<parse_session_config>(key);
}
consteval auto font_spec(ParameterKey key) {
  return record<read_font_spec>(key);
}
constexpr auto glyphs = managed<GlyphService>("glyphs");
constexpr auto pending = managed<Pending>("pending");
constexpr auto updater = managed<UpdateFacility>("updater");

// Each row declares its parameters in their reading order; rows without a handler belong to
// units that fill them in themselves.
constexpr std::array commands{
    CommandDescriptor{
        "connect", RunMode::AtOnce,
        declare<connect_command, calling_window, text("host"), u16("port"), session_config("config"),
                text("worldId"), optional_text("username"), page_channel("onEvent")>},
    CommandDescriptor{"disconnect", RunMode::AtOnce, declare<disconnect_command, u32("id")>},
    CommandDescriptor{"send_lines", RunMode::AtOnce, declare<send_lines_command, u32("id"), texts("lines")>},
    CommandDescriptor{"set_allow_gmcp", RunMode::AtOnce,
                      declare<set_allow_gmcp_command, u32("id"), boolean("allowed")>},
    CommandDescriptor{"set_comm_in_main", RunMode::AtOnce,
                      declare<set_comm_in_main_command, u32("id"), boolean("enabled")>},
    CommandDescriptor{"reconfigure", RunMode::AtOnce,
                      declare<reconfigure_command, u32("id"), session_config("config"), text("worldId"),
                              optional_text("username")>},
    CommandDescriptor{"set_world_password", RunMode::AtOnce,
                      declare_on_lane<&keychain_lane, set_world_password_command, text("worldId"),
                                      optional_text("password")>},
    CommandDescriptor{"has_world_password", RunMode::AtOnce,
                      declare_on_lane<&keychain_lane, has_world_password_command, text("worldId")>},
    CommandDescriptor{"load_settings", RunMode::AtOnce,
                      declare_on_lane<&user_files_lane, load_settings_command, application>},
    CommandDescriptor{
        "save_settings", RunMode::AtOnce,
        declare_on_lane<&user_files_lane, save_settings_command, application, json("settings")>},
    CommandDescriptor{"load_triggers", RunMode::AtOnce,
                      declare_on_lane<&user_files_lane, load_triggers_command, application>},
    CommandDescriptor{
        "save_triggers", RunMode::AtOnce,
        declare_on_lane<&user_files_lane, save_triggers_command, application, json("triggers")>},
    CommandDescriptor{
        "load_map", RunMode::AtOnce,
        declare_on_lane<&user_files_lane, load_map_command, application, text("world"), text("character")>},
    CommandDescriptor{"save_map", RunMode::AtOnce,
                      declare_on_lane<&user_files_lane, save_map_command, application, text("world"),
                                      text("character"), json("map")>},
    CommandDescriptor{
        "delete_map", RunMode::AtOnce,
        declare_on_lane<&user_files_lane, delete_map_command, application, text("world"), text("character")>},
    CommandDescriptor{"read_sound", RunMode::AtOnce,
                      declare_on_lane<&user_files_lane, read_sound_command, text("path")>},
    CommandDescriptor{"fonts_dir", RunMode::AtOnce,
                      declare_on_lane<&user_files_lane, fonts_dir_command, application>},
    CommandDescriptor{"platform", RunMode::AtOnce, declare<platform_command>},
    CommandDescriptor{"is_dev_build", RunMode::AtOnce, declare<is_dev_build_command>},
    CommandDescriptor{"system_beep", RunMode::AtOnce, declare<is_dev_build_command>},
    CommandDescriptor{"set_translucent", RunMode::AtOnce,
                      declare<set_translucent_command, calling_window, boolean("enabled")>},
    CommandDescriptor{"close_chat_window", RunMode::AtOnce,
                      declare<close_chat_window_command, application, calling_window>},
    CommandDescriptor{
        "open_chat_window", RunMode::Task,
        declare<open_chat_window_command, application, calling_window, record<read_chat_bounds>("bounds")>},
    CommandDescriptor{"new_window", RunMode::Task, declare<new_window_command, application, f64("width")>},
    CommandDescriptor{"pick_sound", RunMode::Task, declare<pick_sound_command, application>},
    CommandDescriptor{"list_import", RunMode::Task, declare<list_import_command, application>},
    CommandDescriptor{"list_export", RunMode::Task,
                      declare<list_export_command, application, bytes("data"), text("fileName")>},
    CommandDescriptor{"import_pick", RunMode::Task, declare<import_pick_command, application>},
    CommandDescriptor{"export_all", RunMode::Task,
                      declare<export_all_command, application, json("export"), text("fileName")>},
    CommandDescriptor{"check_update", RunMode::Task,
                      declare<check_update_command, application, pending, updater>},
    CommandDescriptor{"install_update", RunMode::Task,
                      declare<install_update_command, application, pending, updater>},
    CommandDescriptor{"rasterize", RunMode::Task,
                      declare<rasterize_command, glyphs, font_spec("spec"), text("chars")>},
    CommandDescriptor{"font_metrics", RunMode::Task,
                      declare<font_metrics_command, glyphs, font_spec("spec")>},
    CommandDescriptor{"font_families", RunMode::Task, declare<font_families_command, glyphs>},
};

static_assert(commands.size() == 34);
static_assert(std::ranges::count(commands, RunMode::AtOnce, &CommandDescriptor::mode) == 22);

} // namespace

std::span<const CommandDescriptor> command_table() {
  return commands;
}

const CommandDescriptor* find_command(std::string_view name) {
  auto it = std::ranges::find(commands, name, &CommandDescriptor::name);
  return it == commands.end() ? nullptr : &*it;
}

} // namespace quorath
