#pragma once
// The four small commands: the platform's name, the build kind, the bell and translucency.
#include <string_view>

#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/shell_window.hpp"

namespace quorath {

// The name of the platform the program runs on: "linux" or "macos".
std::string_view platform_name();

// `platform`: the platform's name as a JSON string.
CommandAnswer platform_command();
// `is_dev_build`, and `system_beep` with it: false, and nothing else (no sound is played).
CommandAnswer is_dev_build_command();
// `set_translucent`: changes nothing, whatever `enabled` holds; null.
CommandAnswer set_translucent_command(const ShellWindow& window, bool enabled);

} // namespace quorath
