#include "app/windows/window_handlers.hpp"

#include "app/windows/window_commands.hpp"

namespace quorath {

CommandAnswer open_chat_window_command(const ApplicationHandle& app, const ShellWindow& caller,
                                       const ChatBounds& bounds) {
  return CommandAnswer::null_or_error(open_chat_window(app, caller, bounds));
}

CommandAnswer close_chat_window_command(const ApplicationHandle& app, const ShellWindow& caller) {
  return CommandAnswer::null_or_error(close_chat_window(app, caller));
}

CommandAnswer new_window_command(const ApplicationHandle& app, double width) {
  return CommandAnswer::null_or_error(new_window(app, width));
}

} // namespace quorath
