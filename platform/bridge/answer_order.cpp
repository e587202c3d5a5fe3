#include "platform/bridge/answer_order.hpp"

#include <utility>

namespace quorath {

AnswerOrder::Turn AnswerOrder::take_turn() {
  std::lock_guard lock(m_mutex);
  return m_next_turn++;
}

void AnswerOrder::deliver_in_turn(Turn turn, std::move_only_function<void()> deliver) {
  std::unique_lock lock(m_mutex);
  m_ready.emplace(turn, std::move(deliver));
  // One thread delivers at a time, outside the lock, so that answers leave in turn even when
  // lanes finish together.
  if (m_delivering) return;
  m_delivering = true;
  for (auto next = m_ready.find(m_next_to_deliver); next != m_ready.end();
       next = m_ready.find(m_next_to_deliver)) {
    auto ready = std::move(next->second);
    m_ready.erase(next);
    ++m_next_to_deliver;
    lock.unlock();
    ready();
    lock.lock();
  }
  m_delivering = false;
}

AnswerOrder& page_answer_order() {
  // Never destroyed: a lane may still answer while the process exits.
  static AnswerOrder* order = new AnswerOrder();
  return *order;
}

} // namespace quorath
