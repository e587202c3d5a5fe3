#pragma once
// The window commands as the dispatcher hands them their arguments. `open_chat_window` and
// `new_window` are task rows, each of which hands its whole sequence of window operations to the
// event loop at once and awaits the result; `close_chat_window` runs at once.
#include <asio/awaitable.hpp>

#include "app/windows/chat_bounds.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/shell_window.hpp"

namespace quorath {

asio::awaitable<CommandAnswer> open_chat_window_command(ApplicationHandle app, ShellWindow caller,
                                                        ChatBounds bounds);
[[nodiscard]] CommandAnswer close_chat_window_command(const ApplicationHandle& app,
                                                      const ShellWindow& caller);
asio::awaitable<CommandAnswer> new_window_command(ApplicationHandle app, double width);

} // namespace quorath
