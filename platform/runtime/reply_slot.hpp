#pragma once
// A one-shot reply slot: carries at most one value from any thread (a plain thread such as the
// glyph thread, or the blocking pool) to one waiting task, without blocking the runtime's
// workers. Releasing the sending half without a value closes the slot; a value sent after the
// receiving half has gone is discarded.
#include <asio/any_io_executor.hpp>
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/cancellation_type.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorath {

namespace detail {

template <typename T>
struct ReplySlotState {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool done{false};                       // a value was sent, or the sender was released without one
  std::move_only_function<void()> waiter; // the suspended receive, resumed on its own executor
};

template <typename T>
void finish_reply_slot(const std::shared_ptr<ReplySlotState<T>>& state, std::optional<T> value) {
  std::move_only_function<void()> waiter;
  {
    std::lock_guard lock(state->mutex);
    if (state->done) return;
    state->done = true;
    state->value = std::move(value);
    waiter = std::exchange(state->waiter, nullptr);
  }
  state->ready.notify_all();
  if (waiter) waiter();
}

} // namespace detail

template <typename T>
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<detail::ReplySlotState<T>> state) : m_state(std::move(state)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::move(other.m_state);
    }
    return *this;
  }
  ReplySender(const ReplySender&) = delete;
  ReplySender& operator=(const ReplySender&) = delete;
  ~ReplySender() { close(); }

  // Delivers the value; the slot is used up afterwards.
  void send(T value) && {
    if (auto state = std::exchange(m_state, nullptr)) detail::finish_reply_slot<T>(state, std::move(value));
  }

 private:
  void close() {
    if (auto state = std::exchange(m_state, nullptr)) detail::finish_reply_slot<T>(state, std::nullopt);
  }

  std::shared_ptr<detail::ReplySlotState<T>> m_state;
};

template <typename T>
class ReplyReceiver {
 public:
  explicit ReplyReceiver(std::shared_ptr<detail::ReplySlotState<T>> state) : m_state(std::move(state)) {}
  ReplyReceiver(ReplyReceiver&&) noexcept = default;
  ReplyReceiver& operator=(ReplyReceiver&&) noexcept = default;
  ReplyReceiver(const ReplyReceiver&) = delete;
  ReplyReceiver& operator=(const ReplyReceiver&) = delete;

  // Waits for the value; none when the sender was released without one, or when the wait is
  // cancelled (a task that gave up; a value sent afterwards is dropped). Only one receive.
  asio::awaitable<std::optional<T>> receive() {
    auto state = m_state;
    // The initiation is a named value: GCC 12 destroys a lambda temporary inside a co_await
    // expression twice.
    auto initiation = [state](auto handler) {
      auto executor = asio::get_associated_executor(handler);
      auto slot = asio::get_associated_cancellation_slot(handler);
      std::unique_lock lock(state->mutex);
      if (state->done) {
        lock.unlock();
        asio::post(executor, std::move(handler));
        return;
      }
      state->waiter = [executor, slot, handler = std::move(handler)]() mutable {
        asio::post(executor, [slot, handler = std::move(handler)]() mutable {
          if (slot.is_connected()) slot.clear();
          std::move(handler)();
        });
      };
      if (slot.is_connected()) {
        slot.assign([weak = std::weak_ptr(state)](asio::cancellation_type) {
          auto locked = weak.lock();
          if (!locked) return;
          std::move_only_function<void()> waiter;
          {
            std::lock_guard inner(locked->mutex);
            waiter = std::exchange(locked->waiter, nullptr);
          }
          if (waiter) waiter();
        });
      }
    };
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(std::move(initiation),
                                                                         asio::use_awaitable);
    std::lock_guard lock(state->mutex);
    co_return std::move(state->value);
  }

  // Waits on a plain thread; never call it on a runtime worker.
  std::optional<T> blocking_receive() {
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return m_state->done; });
    return std::move(m_state->value);
  }

 private:
  std::shared_ptr<detail::ReplySlotState<T>> m_state;
};

template <typename T>
std::pair<ReplySender<T>, ReplyReceiver<T>> make_reply_slot() {
  auto state = std::make_shared<detail::ReplySlotState<T>>();
  return {ReplySender<T>(state), ReplyReceiver<T>(state)};
}

} // namespace quorath
