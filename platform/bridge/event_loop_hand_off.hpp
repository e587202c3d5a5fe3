#pragma once
// A window command's whole sequence of window operations, run in one hand-off to the shell's
// event-loop thread, where each operation answers at once, with the result awaited through a
// reply slot: the runtime worker that runs the command never waits for the event loop.
#include <asio/awaitable.hpp>

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/bridge/window_shell.hpp"
#include "platform/runtime/reply_slot.hpp"

namespace quorath {

// `sequence` returns a ShellResult; with GCC 12, pass it as a named value.
template <typename Sequence>
asio::awaitable<std::invoke_result_t<Sequence&>> on_event_loop(WindowShell& shell, Sequence sequence) {
  using Result = std::invoke_result_t<Sequence&>;
  auto [sender, receiver] = make_reply_slot<Result>();
  auto run = [sequence = std::move(sequence), sender = std::move(sender)]() mutable {
    std::move(sender).send(sequence());
  };
  if (!shell.run_on_event_loop(std::move(run))) co_return Result(std::unexpect, event_loop_gone_text);
  // Work dropped unrun while the loop shut down closes the slot without a value.
  std::optional<Result> result = co_await receiver.receive();
  if (!result) co_return Result(std::unexpect, event_loop_gone_text);
  co_return std::move(*result);
}

} // namespace quorath
