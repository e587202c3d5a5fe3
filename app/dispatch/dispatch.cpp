#include "app/dispatch/dispatch.hpp"

#include <algorithm>

#include "app/dispatch/command_table.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {

namespace {

asio::awaitable<void> run_task_command(CommandCall call, CommandDescriptor command) {
  // Not a conditional expression: g++ 12 destroys the awaited result twice when co_await
  // stands in one.
  CommandAnswer answer;
  if (command.run_async)
    answer = co_await command.run_async(call);
  else
    answer = command.run(call);
  call.reply.answer(std::move(answer));
}

} // namespace

bool dispatch_command(CommandCall call) {
  return dispatch_from(command_table(), std::move(call));
}

bool dispatch_from(std::span<const CommandDescriptor> table, CommandCall call) {
  // Byte-for-byte match: no case folding, trimming or prefixes.
  auto found = std::ranges::find(table, std::string_view(call.name), &CommandDescriptor::name);
  const CommandDescriptor* command = found == table.end() ? nullptr : &*found;
  if (!command || !command->has_handler()) return false;
  if (command->mode == RunMode::Task) {
    spawn_detached(run_task_command(std::move(call), *command));
    return true;
  }
  if (command->run_later) {
    std::variant<CommandAnswer, LaterAnswer> outcome = command->run_later(call);
    if (auto* answer = std::get_if<CommandAnswer>(&outcome)) {
      call.reply.answer(std::move(*answer));
      return true;
    }
    LaterAnswer& later = std::get<LaterAnswer>(outcome);
    later.lane->post(
        [work = std::move(later.work), reply = std::move(call.reply)]() mutable { reply.answer(work()); });
    return true;
  }
  call.reply.answer(command->run(call));
  return true;
}

} // namespace quorath
