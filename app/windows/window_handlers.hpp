#pragma once
// The window commands as the dispatcher calls them: each pulls its arguments in its reading
// order and gives the answer. `open_chat_window` and `new_window` are meant to run on the
// runtime's workers; `close_chat_window` runs at once.
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

[[nodiscard]] CommandAnswer answer_open_chat_window(const CommandCall& call);
[[nodiscard]] CommandAnswer answer_close_chat_window(const CommandCall& call);
[[nodiscard]] CommandAnswer answer_new_window(const CommandCall& call);

} // namespace quorath
