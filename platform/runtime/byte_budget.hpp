#pragma once
// A bound on the bytes that a producer task has handed to a slower consumer and that the consumer
// has not taken yet. The producer counts what it hands over and, once the bound is reached, awaits
// room instead of producing more; the consumer gives the bytes back, from any thread, once it has
// taken them. Nothing blocks a thread: the wait is a suspended task.
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/runtime/abort_on_cancel.hpp"
#include "platform/runtime/posting_resume.hpp"

namespace quorath {

class ByteBudget : public std::enable_shared_from_this<ByteBudget> {
 public:
  // `limit`: how many bytes may be held before the producer waits.
  explicit ByteBudget(std::size_t limit) : m_limit(limit) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  std::size_t limit() const { return m_limit; }

  // Counts `bytes` as held; a hand-over may take the count past the limit.
  void take(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_held += bytes;
  }

  // The consumer has taken `bytes`; a producer waiting for room resumes once there is some.
  void give_back(std::size_t bytes) {
    std::move_only_function<void(std::error_code)> waiter;
    {
      std::lock_guard lock(m_mutex);
      m_held -= std::min(bytes, m_held);
      if (m_held < m_limit) waiter = std::exchange(m_waiter, nullptr);
    }
    if (waiter) waiter(std::error_code{});
  }

  // The consumer is gone: everything counts as taken for good, and no wait ever holds again.
  void release_all() {
    std::move_only_function<void(std::error_code)> waiter;
    {
      std::lock_guard lock(m_mutex);
      m_held = 0;
      m_unbounded = true;
      waiter = std::exchange(m_waiter, nullptr);
    }
    if (waiter) waiter(std::error_code{});
  }

  std::size_t held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
  }

  bool has_room() const {
    std::lock_guard lock(m_mutex);
    return m_unbounded || m_held < m_limit;
  }

  // Resumes once fewer than `limit` bytes are held (at once when they are). One waiter at a time.
  // Cancelling the wait (another event won a first-of-two wait) takes nothing.
  asio::awaitable<void> wait_for_room() {
    auto self = shared_from_this();
    using Token = decltype(asio::experimental::as_tuple(asio::use_awaitable));
    // A named value: GCC 12 destroys a lambda temporary inside a co_await expression twice.
    auto initiation = [self](auto handler) {
      auto slot = asio::get_associated_cancellation_slot(handler);
      auto resume = posting_resume(std::move(handler));
      std::unique_lock lock(self->m_mutex);
      if (self->m_unbounded || self->m_held < self->m_limit) {
        lock.unlock();
        resume(std::error_code{});
        return;
      }
      self->m_waiter = std::move(resume);
      abort_on_cancel(slot, self, &ByteBudget::m_mutex,
                      [](ByteBudget& budget) { return std::exchange(budget.m_waiter, nullptr); });
    };
    co_await asio::async_initiate<const Token, void(std::error_code)>(
        std::move(initiation), asio::experimental::as_tuple(asio::use_awaitable));
  }

 private:
  const std::size_t m_limit;
  mutable std::mutex m_mutex;
  std::size_t m_held{0};
  bool m_unbounded{false};
  std::move_only_function<void(std::error_code)> m_waiter;
};

// Bytes held against a budget until this is released or destroyed; move-only.
class HeldBytes {
 public:
  HeldBytes() = default;
  HeldBytes(std::shared_ptr<ByteBudget> budget, std::size_t bytes)
      : m_budget(std::move(budget)), m_bytes(bytes) {
    if (m_budget) m_budget->take(m_bytes);
  }
  HeldBytes(HeldBytes&& other) noexcept
      : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}
  HeldBytes& operator=(HeldBytes&& other) noexcept {
    if (this != &other) {
      release();
      m_budget = std::exchange(other.m_budget, nullptr);
      m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
  }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  ~HeldBytes() { release(); }

  void release() {
    if (auto budget = std::exchange(m_budget, nullptr)) budget->give_back(std::exchange(m_bytes, 0));
  }

 private:
  std::shared_ptr<ByteBudget> m_budget;
  std::size_t m_bytes{0};
};

} // namespace quorath
