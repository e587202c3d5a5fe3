/*
 * Wraps a connection's channel so that a throwing send becomes error text and the byte budget
 * becomes a suspendable wait.
 */
#include "app/connection/message_sender.hpp"

#include <exception>
#include <utility>

#include "app/connection/connection_task.hpp"

namespace quorath {

MessageSender::MessageSender(ConnectionEventChannel& channel, std::shared_ptr<ByteBudget> unread)
    : m_channel(channel), m_unread(std::move(unread)) {}

std::expected<void, std::string> MessageSender::send(std::string& text) {
  // A default expected means success; only a throw replaces it, and the capacity check below runs
  // either way.
  std::expected<void, std::string> sent;
  try {
    m_channel.send_json_text(text);
  } catch (const std::exception& error) {
    sent = std::unexpected(std::string("the page's channel failed: ") + error.what());
  } catch (...) {
    sent = std::unexpected(std::string("the page's channel failed"));
  }
  // A message text kept after an unusually large read would hold its memory for good.
  if (text.capacity() > message_keep_capacity) std::string().swap(text);
  return sent;
}

bool MessageSender::has_room() const {
  // Without a budget there is no bound, so there is always room.
  return !m_unread || m_unread->has_room();
}

asio::awaitable<void> MessageSender::wait_for_room() {
  if (m_unread) co_await m_unread->wait_for_room();
}

} // namespace quorath
