#pragma once
// The six connection commands, handed their arguments in their reading order by the dispatcher;
// each answers at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/session_config.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/shell_window.hpp"
#include "platform/bridge/ui_event_channel.hpp"

namespace quorath {

// Registers a connection of the calling window and spawns its task; the new connection id.
CommandAnswer connect_command(const ShellWindow& window, std::string host, std::uint16_t port,
                              SessionConfig config, const std::string& world_id,
                              const std::optional<std::string>& username, UiEventChannel on_event);
// Null in every case.
CommandAnswer disconnect_command(std::uint32_t id);
// Null or "not connected".
CommandAnswer send_lines_command(std::uint32_t id, std::vector<std::string> lines);
CommandAnswer set_allow_gmcp_command(std::uint32_t id, bool allowed);
CommandAnswer set_comm_in_main_command(std::uint32_t id, bool enabled);
CommandAnswer reconfigure_command(std::uint32_t id, SessionConfig config, const std::string& world_id,
                                  const std::optional<std::string>& username);

} // namespace quorath
