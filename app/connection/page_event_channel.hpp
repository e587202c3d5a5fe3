#pragma once
// The page's channel as a connection's message sink; releasing it releases the channel.
#include <memory>
#include <string_view>

#include "core/connection_event.hpp"
#include "platform/bridge/ui_event_channel.hpp"

namespace quorath {

class PageEventChannel final : public ConnectionEventChannel {
 public:
  explicit PageEventChannel(UiEventChannel channel) : m_channel(std::move(channel)) {}
  // A send that the page cannot take is dropped; the connection goes on.
  void send_json_text(std::string_view text) override { (void)m_channel.send(text); }
  // What the page has not taken yet, against the channel's limit.
  const std::shared_ptr<ByteBudget>& unread() const { return m_channel.unread(); }

 private:
  UiEventChannel m_channel;
};

} // namespace quorath
