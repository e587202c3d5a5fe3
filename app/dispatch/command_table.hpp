#pragma once
// The table of every page command: one descriptor per command with its name, its run mode, its
// declared parameters and its handler (command_desc.hpp). A row whose handler is not built yet
// answers as an unknown command.
#include <span>
#include <string_view>

#include "app/dispatch/command_desc.hpp"

namespace quorath {

// All 34 commands, in the order of the page's command list.
std::span<const CommandDescriptor> command_table();

// Their names, in the same order: what the access policy lets page code call.
std::span<const std::string_view> command_names();

// The descriptor whose name equals `name` byte for byte; null when none does.
const CommandDescriptor* find_command(std::string_view name);

} // namespace quorath
