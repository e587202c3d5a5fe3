#include "app/connection/message_sender.hpp"

#include <utility>

#include "app/connection/connection_task.hpp"

namespace quorath {

MessageSender::MessageSender(ConnectionEventChannel& channel)
    : m_channel(channel), m_thread([this] { run(); }) {}

MessageSender::~MessageSender() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_one();
  m_thread.join();
}

void MessageSender::send(std::string& text) {
  {
    std::unique_lock lock(m_mutex);
    wait_until_free(lock);
    m_text.swap(text);
    m_in_hand = true;
  }
  m_changed.notify_one();
  // A message text kept after an unusually large read would hold its memory for good.
  if (text.capacity() > message_keep_capacity) std::string().swap(text);
}

void MessageSender::wait_until_free(std::unique_lock<std::mutex>& lock) {
  m_changed.wait(lock, [this] { return !m_in_hand; });
  if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void MessageSender::run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_in_hand || m_stopping; });
    if (!m_in_hand) return;
    // The text stays put while in hand: only this thread touches it until m_in_hand is cleared.
    lock.unlock();
    std::exception_ptr failure;
    try {
      m_channel.send_json_text(m_text);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    m_in_hand = false;
    if (failure) m_failure = failure;
    lock.unlock();
    m_changed.notify_one();
    lock.lock();
  }
}

} // namespace quorath
