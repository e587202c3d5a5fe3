/*
 * Wraps the window commands as dispatcher answers: each result becomes a null answer or its error
 * text through CommandAnswer::null_or_error.
 */
#include "app/windows/window_handlers.hpp"

#include "app/windows/window_commands.hpp"
#include "platform/bridge/event_loop_hand_off.hpp"

namespace quorath {

asio::awaitable<CommandAnswer> open_chat_window_command(ApplicationHandle app, ShellWindow caller,
                                                        ChatBounds bounds) {
  // The lambda holds its own copies of the handles and bounds, so the sequence does not depend on
  // the coroutine's parameters while it waits on the event loop.
  auto sequence = [app, caller, bounds] { return open_chat_window(app, caller, bounds); };
  ShellResult<void> opened = co_await on_event_loop(app.shell(), std::move(sequence));
  co_return CommandAnswer::null_or_error(opened);
}

CommandAnswer close_chat_window_command(const ApplicationHandle& app, const ShellWindow& caller) {
  return CommandAnswer::null_or_error(close_chat_window(app, caller));
}

asio::awaitable<CommandAnswer> new_window_command(ApplicationHandle app, double width) {
  auto sequence = [app, width] { return new_window(app, width); };
  ShellResult<void> opened = co_await on_event_loop(app.shell(), std::move(sequence));
  co_return CommandAnswer::null_or_error(opened);
}

} // namespace quorath
