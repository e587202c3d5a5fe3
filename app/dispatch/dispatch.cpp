#include "app/dispatch/dispatch.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/bridge/answer_order.hpp"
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
  AnswerOrder& order = page_answer_order();
  const AnswerOrder::Turn turn = order.take_turn();
  if (command->run_later) {
    LaterAnswer later = command->run_later(call);
    later.lane->post([&order, turn, work = std::move(later.work), reply = std::move(call.reply)]() mutable {
      CommandAnswer answer;
      // Every later answer must come, or the answers after it would wait for ever.
      try {
        answer = work();
      } catch (const std::exception& error) {
        answer = CommandAnswer::error(std::string("the command failed: ") + error.what());
      }
      order.deliver_in_turn(turn, [reply = std::move(reply), answer = std::move(answer)]() mutable {
        reply.answer(std::move(answer));
      });
    });
    return true;
  }
  order.deliver_in_turn(turn, [reply = std::move(call.reply), answer = command->run(call)]() mutable {
    reply.answer(std::move(answer));
  });
  return true;
}

} // namespace quorath
