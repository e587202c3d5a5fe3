#pragma once
// The native end of a channel that the page created and passed as a command argument. Each
// message is a JSON text with the channel's next sequence number; messages reach the page in the
// order sent. Copies share one channel; when the last copy is released the backend reports the
// channel's end to the page. What the page has not taken yet counts against the channel's byte
// budget, which a producer that can go faster than the page waits on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/byte_budget.hpp"

namespace quorath {

// Implemented by each window-shell backend.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  // Delivers one message; false when it could not be delivered (the page is gone). `unread` holds
  // the message's bytes against the channel's budget: a sink that keeps the text until the page
  // takes it keeps `unread` as long, and releases it (or lets it go) once the page has it.
  virtual bool deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text,
                       HeldBytes unread) = 0;
  virtual void end(std::uint64_t channel_id) = 0;
};

// What a channel may hold that the page has not taken yet, before its producer waits: a few
// script calls' worth, so that the page is never short of text while a flood goes on.
inline constexpr std::size_t channel_unread_limit = std::size_t{4} << 20;

class UiEventChannel {
 public:
  UiEventChannel(std::uint64_t id, std::shared_ptr<ChannelSink> sink,
                 std::size_t unread_limit = channel_unread_limit);

  std::uint64_t id() const;
  // Sends one JSON text. A failed send is ignored by design: the page may have gone, and the
  // sender carries on; the result is there for tests.
  bool send(std::string_view json_text) const;
  // The bytes sent that the page has not taken yet, against the channel's limit.
  const std::shared_ptr<ByteBudget>& unread() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

// The page's channel argument: "channel:" followed by a decimal id.
std::optional<std::uint64_t> parse_page_channel(std::string_view text);
std::string page_channel_text(std::uint64_t id);

} // namespace quorath
