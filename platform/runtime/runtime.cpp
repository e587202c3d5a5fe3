#include "platform/runtime/runtime.hpp"

#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quorath {

namespace {

// Enough threads for several dialogs and host lookups waiting at once.
constexpr std::size_t blocking_threads = 8;

std::size_t worker_threads() {
  unsigned hardware = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(hardware, 2, 8);
}

} // namespace

Runtime::Runtime()
    : m_blocking(blocking_threads), m_work_guard(m_io.get_executor()), m_worker_count(worker_threads()) {
  // The work guard member keeps the workers running while no task exists; the runtime is never
  // torn down (instance() holds it for good, where leak checkers see it as reachable).
  for (std::size_t i = 0; i < m_worker_count; ++i) std::thread([this] { m_io.run(); }).detach();
}

Runtime& Runtime::instance() {
  // Deliberately never destroyed: detached tasks may still run while the process exits.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

void spawn_detached(asio::awaitable<void> task) {
  // A task that fails ends alone, with a line on standard error: the program and every other
  // task (the other connections among them) go on.
  asio::co_spawn(Runtime::instance().task_executor(), std::move(task), [](std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "a runtime task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "a runtime task failed\n");
    }
  });
}

void block_on(asio::awaitable<void> task) {
  auto [sender, receiver] = make_reply_slot<bool>();
  spawn_detached([](asio::awaitable<void> inner, ReplySender<bool> out) -> asio::awaitable<void> {
    co_await std::move(inner);
    std::move(out).send(true);
  }(std::move(task), std::move(sender)));
  if (!receiver.blocking_receive()) std::abort();
}

} // namespace quorath
