#pragma once
// The window commands as the dispatcher hands them their arguments. `open_chat_window` and
// `new_window` are task rows; `close_chat_window` runs at once.
#include "app/windows/chat_bounds.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/shell_window.hpp"

namespace quorath {

[[nodiscard]] CommandAnswer open_chat_window_command(const ApplicationHandle& app, const ShellWindow& caller,
                                                     const ChatBounds& bounds);
[[nodiscard]] CommandAnswer close_chat_window_command(const ApplicationHandle& app,
                                                      const ShellWindow& caller);
[[nodiscard]] CommandAnswer new_window_command(const ApplicationHandle& app, double width);

} // namespace quorath
