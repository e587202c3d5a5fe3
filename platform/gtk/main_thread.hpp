#pragma once
// GTK, WebKit and JSC objects may only be touched on the thread that runs the event loop. Every
// hand-over to that thread goes through these helpers.
#include <expected>
#include <functional>
#include <future>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/bridge/window_shell.hpp"

namespace quorath {

// Marks the event loop as running (on the main thread, before gtk_main) or ended (after it);
// work posted once the loop has ended is refused instead of waiting forever.
void set_main_loop_running(bool running);

// True on the thread that owns the default main context.
[[nodiscard]] bool on_main_thread();

// Queues `work` to run on the main thread. Returns false when the loop has ended; the work is
// then dropped unrun.
bool post_to_main(std::move_only_function<void()> work);

// Runs `work` on the main thread and waits for its result; on the main thread it runs at once.
// `work` returns a std::expected<T, std::string>.
template <typename Work>
auto call_on_main(Work work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  if (on_main_thread()) return work();
  auto done = std::make_shared<std::promise<Result>>();
  auto answer = done->get_future();
  if (!post_to_main([work = std::move(work), done]() mutable { done->set_value(work()); }))
    return Result(std::unexpect, event_loop_gone_text);
  try {
    return answer.get();
  } catch (const std::future_error&) {
    // The queued work was destroyed unrun while the loop shut down.
    return Result(std::unexpect, event_loop_gone_text);
  }
}

} // namespace quorath
