#pragma once
// The process-wide asynchronous runtime: a pool of worker threads that run coroutine tasks and a
// separate pool for blocking work (host-name lookups, native dialogs). It is created on first use
// and lives until the process ends.
#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/runtime/reply_slot.hpp"

namespace quorath {

class Runtime {
 public:
  // The one runtime of the process; the first call starts its threads.
  static Runtime& instance();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The context whose worker threads run every task.
  asio::io_context& io() { return m_io; }
  // A fresh strand on the workers: one task's handlers never run at the same time, which is
  // what per-operation cancellation (waiting for the first of two events) relies on.
  asio::any_io_executor task_executor() { return asio::make_strand(m_io); }
  // Threads for work that blocks: host-name lookups and native dialogs.
  asio::thread_pool& blocking_pool() { return m_blocking; }

  std::size_t worker_count() const { return m_worker_count; }

 private:
  Runtime();
  ~Runtime() = default;

  asio::io_context m_io;
  asio::thread_pool m_blocking;
  // Keeps the workers running while no task exists; the runtime is never torn down.
  asio::executor_work_guard<asio::io_context::executor_type> m_work_guard;
  std::size_t m_worker_count{0};
};

// Starts a task on the runtime's workers on a strand of its own and forgets it. An exception
// that escapes a task ends that task alone, with a line on standard error.
void spawn_detached(asio::awaitable<void> task);

// Runs `work` on the blocking pool and resumes the awaiting task with its result once it is done;
// the workers are not held meanwhile. With GCC 12, build the work as a named variable before the
// co_await: a temporary lambda with captures inside a co_await expression is miscompiled.
template <typename Work>
asio::awaitable<std::invoke_result_t<Work&>> run_blocking(Work work) {
  using Result = std::invoke_result_t<Work&>;
  return asio::async_initiate<const asio::use_awaitable_t<>, void(Result)>(
      [](auto handler, Work job) {
        auto executor = asio::get_associated_executor(handler);
        asio::post(Runtime::instance().blocking_pool(), [handler = std::move(handler), job = std::move(job),
                                                         executor]() mutable {
          Result result = job();
          asio::post(executor, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        });
      },
      asio::use_awaitable, std::move(work));
}

// Like run_blocking, but the awaiting task may give up: when the wait is cancelled it resumes at
// once with none, and the work's result, whenever it comes, is dropped. The work itself cannot
// be stopped (a system host lookup), so it keeps its blocking-pool thread until it returns.
template <typename Work>
asio::awaitable<std::optional<std::invoke_result_t<Work&>>> run_blocking_abandonable(Work work) {
  using Result = std::optional<std::invoke_result_t<Work&>>;
  return asio::async_initiate<const asio::use_awaitable_t<>, void(Result)>(
      [](auto handler, Work job) {
        using Handler = decltype(handler);
        // Whoever comes first, the work or the cancellation, takes the handler.
        struct HandlerSlot {
          std::mutex mutex;
          std::optional<Handler> handler;
        };
        auto executor = asio::get_associated_executor(handler);
        auto slot = asio::get_associated_cancellation_slot(handler);
        auto pending = std::make_shared<HandlerSlot>();
        pending->handler.emplace(std::move(handler));
        auto finish = [pending, executor, slot](Result result) mutable {
          std::optional<Handler> taken;
          {
            std::lock_guard lock(pending->mutex);
            if (pending->handler) {
              taken.emplace(std::move(*pending->handler));
              pending->handler.reset();
            }
          }
          if (!taken) return;
          asio::post(executor, [slot, handler = std::move(*taken), result = std::move(result)]() mutable {
            if (slot.is_connected()) slot.clear();
            std::move(handler)(std::move(result));
          });
        };
        if (slot.is_connected())
          slot.assign([finish](asio::cancellation_type) mutable { finish(std::nullopt); });
        asio::post(Runtime::instance().blocking_pool(),
                   [job = std::move(job), finish]() mutable { finish(Result(job())); });
      },
      asio::use_awaitable, std::move(work));
}

// Runs a task on the runtime and waits on this (plain, non-worker) thread for its result.
// For entry points and tests; calling it from a worker thread could stall the runtime.
template <typename T>
T block_on(asio::awaitable<T> task) {
  auto [sender, receiver] = make_reply_slot<T>();
  spawn_detached([](asio::awaitable<T> inner, ReplySender<T> out) -> asio::awaitable<void> {
    std::move(out).send(co_await std::move(inner));
  }(std::move(task), std::move(sender)));
  std::optional<T> result = receiver.blocking_receive();
  if (!result) std::terminate();
  return std::move(*result);
}

void block_on(asio::awaitable<void> task);

} // namespace quorath
