#pragma once
// The native end of one page load's channels. Messages from any thread are queued; one drain on
// the event-loop thread hands everything queued since the last drain to the page in a single
// script call, which keeps their order and costs one call per batch instead of one per message.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "platform/bridge/ui_event_channel.hpp"

namespace quorath {

class PageChannels final : public ChannelSink, public std::enable_shared_from_this<PageChannels> {
 public:
  // `view` is only used on the event-loop thread, and only until close().
  explicit PageChannels(WebKitWebView* view);

  bool deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text) override;
  void end(std::uint64_t channel_id) override;

  // The page went away (navigation, reload or window destroyed): later messages are dropped.
  // Event-loop thread only.
  void close();

 private:
  bool queue(std::string item);
  void drain();

  WebKitWebView* m_view;
  std::mutex m_mutex;
  std::string m_batch; // the array elements queued so far, comma-separated
  bool m_drain_scheduled{false};
  bool m_closed{false};
};

} // namespace quorath
