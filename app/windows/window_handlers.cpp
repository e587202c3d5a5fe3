#include "app/windows/window_handlers.hpp"

#include "app/windows/chat_bounds.hpp"
#include "app/windows/window_commands.hpp"
#include "platform/bridge/argument_reader.hpp"

namespace quorath {
namespace {

CommandAnswer answer_of(const ShellResult<void>& result) {
  return result ? CommandAnswer::null() : CommandAnswer::error(result.error());
}

} // namespace

CommandAnswer answer_open_chat_window(const CommandCall& call) {
  ArgumentReader args(call);
  const ApplicationHandle& app = args.application();
  auto caller = args.calling_window();
  if (!caller) return CommandAnswer::error(caller.error());
  auto bounds = args.record("bounds", read_chat_bounds);
  if (!bounds) return CommandAnswer::error(bounds.error());
  return answer_of(open_chat_window(app, *caller, *bounds));
}

CommandAnswer answer_close_chat_window(const CommandCall& call) {
  ArgumentReader args(call);
  const ApplicationHandle& app = args.application();
  auto caller = args.calling_window();
  if (!caller) return CommandAnswer::error(caller.error());
  return answer_of(close_chat_window(app, *caller));
}

CommandAnswer answer_new_window(const CommandCall& call) {
  ArgumentReader args(call);
  const ApplicationHandle& app = args.application();
  auto width = args.f64("width");
  if (!width) return CommandAnswer::error(width.error());
  return answer_of(new_window(app, *width));
}

asio::awaitable<CommandAnswer> open_chat_window_task(const CommandCall& call) {
  CommandAnswer answer = answer_open_chat_window(call);
  co_return answer;
}

asio::awaitable<CommandAnswer> new_window_task(const CommandCall& call) {
  CommandAnswer answer = answer_new_window(call);
  co_return answer;
}

} // namespace quorath
