#pragma once
// The window commands as the dispatcher calls them: each pulls its arguments in its reading
// order and gives the answer. `open_chat_window` and `new_window` are meant to run on the
// runtime's workers; `close_chat_window` runs at once.
#include <asio/awaitable.hpp>

#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

[[nodiscard]] CommandAnswer answer_open_chat_window(const CommandCall& call);
[[nodiscard]] CommandAnswer answer_close_chat_window(const CommandCall& call);
[[nodiscard]] CommandAnswer answer_new_window(const CommandCall& call);

// The two task commands as runtime tasks. They wait for the event-loop thread on the worker
// that runs them.
[[nodiscard]] asio::awaitable<CommandAnswer> open_chat_window_task(const CommandCall& call);
[[nodiscard]] asio::awaitable<CommandAnswer> new_window_task(const CommandCall& call);

} // namespace quorath
