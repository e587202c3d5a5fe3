#pragma once
// An unbounded multi-sender queue whose receiving end is awaited by one task. Sending never
// waits. The queue is closed for the receiver once it is empty and every sender is gone, or when
// the receiver closes it; a closed queue refuses further sends.
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/runtime/abort_on_cancel.hpp"
#include "platform/runtime/posting_resume.hpp"

namespace quorath {

namespace detail {

template <typename T>
struct QueueState {
  std::mutex mutex;
  std::deque<T> items;
  std::size_t senders{0};
  bool receiver_closed{false};
  // The receiver's suspended wait, resumed with success or operation_aborted.
  std::move_only_function<void(std::error_code)> waiter;
  // What the waiter waits for: any item when empty, otherwise an item this accepts.
  std::move_only_function<bool(const T&)> wanted;

  // Called with the mutex held; hands the waiter out so it is resumed after unlocking. Only the
  // items from `first_new` on are looked at: those before it were looked at when they came, so
  // that a wait held across many sends costs one look per item, not one per item and send.
  std::move_only_function<void(std::error_code)> take_waiter_if_ready(std::size_t first_new = 0) {
    if (!waiter) return {};
    const bool has_wanted =
        wanted ? std::any_of(items.begin() + static_cast<std::ptrdiff_t>(std::min(first_new, items.size())),
                             items.end(), [this](const T& item) { return wanted(item); })
               : !items.empty();
    if (has_wanted || senders == 0 || receiver_closed) {
      wanted = nullptr;
      return std::exchange(waiter, nullptr);
    }
    return {};
  }
};

} // namespace detail

template <typename T>
class QueueSender {
 public:
  explicit QueueSender(std::shared_ptr<detail::QueueState<T>> state) : m_state(std::move(state)) {
    std::lock_guard lock(m_state->mutex);
    ++m_state->senders;
  }
  // A copy is one more sender of the same queue.
  QueueSender(const QueueSender& other) : QueueSender(other.m_state) {}
  QueueSender& operator=(const QueueSender& other) {
    if (this != &other) {
      QueueSender copy(other);
      std::swap(m_state, copy.m_state);
    }
    return *this;
  }
  QueueSender(QueueSender&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  QueueSender& operator=(QueueSender&& other) noexcept {
    if (this != &other) {
      release();
      m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
  }
  ~QueueSender() { release(); }

  // Queues one item; false (and the item dropped) when the receiver has closed the queue.
  bool send(T item) {
    if (!m_state) return false;
    std::move_only_function<void(std::error_code)> waiter;
    {
      std::lock_guard lock(m_state->mutex);
      if (m_state->receiver_closed) return false;
      m_state->items.push_back(std::move(item));
      waiter = m_state->take_waiter_if_ready(m_state->items.size() - 1);
    }
    if (waiter) waiter(std::error_code{});
    return true;
  }

  // True while the receiver still takes items.
  bool is_open() const {
    if (!m_state) return false;
    std::lock_guard lock(m_state->mutex);
    return !m_state->receiver_closed;
  }

 private:
  void release() {
    auto state = std::exchange(m_state, nullptr);
    if (!state) return;
    std::move_only_function<void(std::error_code)> waiter;
    {
      std::lock_guard lock(state->mutex);
      --state->senders;
      // Nothing new is queued: only the end of the senders can make the waiter ready.
      waiter = state->take_waiter_if_ready(state->items.size());
    }
    if (waiter) waiter(std::error_code{});
  }

  std::shared_ptr<detail::QueueState<T>> m_state;
};

template <typename T>
class QueueReceiver {
 public:
  explicit QueueReceiver(std::shared_ptr<detail::QueueState<T>> state) : m_state(std::move(state)) {}
  QueueReceiver(QueueReceiver&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  QueueReceiver& operator=(QueueReceiver&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
  }
  QueueReceiver(const QueueReceiver&) = delete;
  QueueReceiver& operator=(const QueueReceiver&) = delete;
  ~QueueReceiver() { close(); }

  // Takes the next item without waiting; none when the queue is empty (open or closed).
  std::optional<T> try_receive() {
    std::lock_guard lock(m_state->mutex);
    if (m_state->items.empty() || m_state->receiver_closed) return std::nullopt;
    T item = std::move(m_state->items.front());
    m_state->items.pop_front();
    return item;
  }

  // True when the queue is closed: closed by the receiver, or empty with no sender left.
  bool is_closed() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->receiver_closed || (m_state->items.empty() && m_state->senders == 0);
  }

  // Waits, without taking anything, until an item is there or the queue is closed. Cancelling
  // the wait (for example when another event won a first-of-two wait) loses nothing.
  asio::awaitable<void> wait_ready() { return wait_until({}); }

  // Waits, without taking anything, until an item that `wanted` accepts is queued (behind any
  // others) or the queue is closed; other items stay queued in their order. Cancelling the wait
  // loses nothing.
  asio::awaitable<void> wait_for_any(std::move_only_function<bool(const T&)> wanted) {
    return wait_until(std::move(wanted));
  }

  // Waits for the next item; none once the queue is closed.
  asio::awaitable<std::optional<T>> receive() {
    for (;;) {
      if (auto item = try_receive()) co_return item;
      if (is_closed()) co_return std::nullopt;
      co_await wait_ready();
    }
  }

  // Closes the queue: items still queued are dropped and later sends fail.
  void close() {
    if (!m_state) return;
    std::move_only_function<void(std::error_code)> waiter;
    std::deque<T> dropped;
    {
      std::lock_guard lock(m_state->mutex);
      m_state->receiver_closed = true;
      dropped.swap(m_state->items);
      m_state->wanted = nullptr;
      waiter = std::exchange(m_state->waiter, nullptr);
    }
    if (waiter) waiter(std::error_code{});
  }

 private:
  asio::awaitable<void> wait_until(std::move_only_function<bool(const T&)> wanted) {
    auto state = m_state;
    using Token = decltype(asio::experimental::as_tuple(asio::use_awaitable));
    // The initiation is a named value: GCC 12 destroys a lambda temporary inside a co_await
    // expression twice, which released the queue state one time too many.
    auto initiation = [state, &wanted](auto handler) {
      auto slot = asio::get_associated_cancellation_slot(handler);
      auto resume = posting_resume(std::move(handler));
      std::unique_lock lock(state->mutex);
      state->waiter = std::move(resume);
      state->wanted = std::move(wanted);
      if (auto ready = state->take_waiter_if_ready()) {
        lock.unlock();
        ready(std::error_code{});
        return;
      }
      abort_on_cancel(slot, state, &detail::QueueState<T>::mutex, [](detail::QueueState<T>& queue) {
        queue.wanted = nullptr;
        return std::exchange(queue.waiter, nullptr);
      });
    };
    co_await asio::async_initiate<const Token, void(std::error_code)>(
        std::move(initiation), asio::experimental::as_tuple(asio::use_awaitable));
  }

  std::shared_ptr<detail::QueueState<T>> m_state;
};

template <typename T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_unbounded_queue() {
  auto state = std::make_shared<detail::QueueState<T>>();
  return {QueueSender<T>(state), QueueReceiver<T>(state)};
}

// The project's name for the queue type: the pair of ends is made by make_unbounded_queue.
template <typename T>
struct UnboundedQueue {
  using Sender = QueueSender<T>;
  using Receiver = QueueReceiver<T>;
  static std::pair<Sender, Receiver> create() { return make_unbounded_queue<T>(); }
};

} // namespace quorath
