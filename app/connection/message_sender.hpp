#pragma once
// Hands a connection's messages to its channel. The channel keeps what the page has not taken yet,
// within a byte budget; once the budget is spent the connection waits for room before it reads
// from the server again, so that TCP flow control holds a fast server back instead of native
// memory filling up. Nothing here blocks a thread: the wait suspends the connection's task.
#include <asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>

#include "core/connection_event.hpp"
#include "platform/runtime/byte_budget.hpp"

namespace quorath {

class MessageSender {
 public:
  // `unread` is the channel's budget; none for a channel without a bound.
  MessageSender(ConnectionEventChannel& channel, std::shared_ptr<ByteBudget> unread);

  // Hands `text` to the channel, which takes a copy; `text` keeps its storage for the next
  // message, unless an unusually large message grew it. Never waits: a message of the user's own
  // (an echo) goes at once however much the page has yet to take. The error text when the
  // channel failed.
  [[nodiscard]] std::expected<void, std::string> send(std::string& text);

  // Whether the channel may be handed more of the server's data now.
  [[nodiscard]] bool has_room() const;
  // Resumes once it may; at once when it may now.
  asio::awaitable<void> wait_for_room();

 private:
  ConnectionEventChannel& m_channel;
  std::shared_ptr<ByteBudget> m_unread;
};

} // namespace quorath
