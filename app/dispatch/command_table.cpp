#include "app/dispatch/command_table.hpp"

#include <algorithm>
#include <array>

#include "app/basic_commands/basic_commands.hpp"
#include "app/connection/connection_commands.hpp"
#include "app/glyph_service/glyph_commands.hpp"
#include "app/passwords/world_passwords.hpp"
#include "app/userdata/user_data_files.hpp"
#include "app/windows/window_handlers.hpp"

namespace quorath {

namespace {

// Rows without a handler belong to units that fill them in themselves.
constexpr std::array commands{
    CommandDescriptor{"connect", RunMode::AtOnce, answer_connect},
    CommandDescriptor{"disconnect", RunMode::AtOnce, answer_disconnect},
    CommandDescriptor{"send_lines", RunMode::AtOnce, answer_send_lines},
    CommandDescriptor{"set_allow_gmcp", RunMode::AtOnce, answer_set_allow_gmcp},
    CommandDescriptor{"set_comm_in_main", RunMode::AtOnce, answer_set_comm_in_main},
    CommandDescriptor{"reconfigure", RunMode::AtOnce, answer_reconfigure},
    CommandDescriptor{"set_world_password", RunMode::AtOnce, answer_set_world_password},
    CommandDescriptor{"has_world_password", RunMode::AtOnce, answer_has_world_password},
    CommandDescriptor{"load_settings", RunMode::AtOnce, answer_load_settings},
    CommandDescriptor{"save_settings", RunMode::AtOnce, answer_save_settings},
    CommandDescriptor{"load_triggers", RunMode::AtOnce, answer_load_triggers},
    CommandDescriptor{"save_triggers", RunMode::AtOnce, answer_save_triggers},
    CommandDescriptor{"load_map", RunMode::AtOnce, answer_load_map},
    CommandDescriptor{"save_map", RunMode::AtOnce, answer_save_map},
    CommandDescriptor{"delete_map", RunMode::AtOnce, answer_delete_map},
    CommandDescriptor{"read_sound", RunMode::AtOnce, answer_read_sound},
    CommandDescriptor{"fonts_dir", RunMode::AtOnce, answer_fonts_dir},
    CommandDescriptor{"platform", RunMode::AtOnce, answer_platform},
    CommandDescriptor{"is_dev_build", RunMode::AtOnce, answer_false},
    CommandDescriptor{"system_beep", RunMode::AtOnce, answer_false},
    CommandDescriptor{"set_translucent", RunMode::AtOnce, answer_set_translucent},
    CommandDescriptor{"close_chat_window", RunMode::AtOnce, answer_close_chat_window},
    CommandDescriptor{"open_chat_window", RunMode::Task, answer_open_chat_window, open_chat_window_task},
    CommandDescriptor{"new_window", RunMode::Task, answer_new_window, new_window_task},
    CommandDescriptor{"pick_sound", RunMode::Task},
    CommandDescriptor{"list_import", RunMode::Task},
    CommandDescriptor{"list_export", RunMode::Task},
    CommandDescriptor{"import_pick", RunMode::Task},
    CommandDescriptor{"export_all", RunMode::Task},
    CommandDescriptor{"check_update", RunMode::Task},
    CommandDescriptor{"install_update", RunMode::Task},
    CommandDescriptor{"rasterize", RunMode::Task, nullptr, rasterize_command},
    CommandDescriptor{"font_metrics", RunMode::Task, nullptr, font_metrics_command},
    CommandDescriptor{"font_families", RunMode::Task, nullptr, font_families_command},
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
