#pragma once
// The shell's own page operations that the pages use, each one of those the access policy
// permits. Event-loop thread only.
#include <optional>
#include <string_view>

#include "base/json_value.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/shell_description.hpp"
#include "platform/gtk/page_window.hpp"

namespace quorath {

// The answer of a permitted operation; none when the shell does not provide that operation.
[[nodiscard]] std::optional<CommandAnswer> run_shell_operation(std::string_view operation,
                                                               const JsonValue& args, PageWindow& page,
                                                               const ShellDescription& shell);

// {"name":..,"position":{"x":..,"y":..},"size":{..},"workArea":{"position":..,"size":..},"scaleFactor":..}
[[nodiscard]] JsonValue monitor_json(const MonitorInfo& monitor);

} // namespace quorath
