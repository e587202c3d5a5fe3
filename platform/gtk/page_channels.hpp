#pragma once
// The native end of one page load's channels. Messages from any thread are queued; a drain on the
// event-loop thread hands them to the page in order, a bounded amount per script call and one
// call at a time. Each
// message goes over as a string argument of the call, not as script source: the page then only
// copies the text, and parses it when it gets to it, so that a flood never becomes one long
// script for the page to compile.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/bridge/ui_event_channel.hpp"

namespace quorath {

class PageChannels final : public ChannelSink, public std::enable_shared_from_this<PageChannels> {
 public:
  // `view` is only used on the event-loop thread, and only until close().
  explicit PageChannels(WebKitWebView* view);

  bool deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text,
               HeldBytes unread) override;
  void end(std::uint64_t channel_id) override;

  // The page went away (navigation, reload or window destroyed): later messages are dropped.
  // Event-loop thread only.
  void close();

  // Text handed to the page in one script call, at most (a larger single message goes alone).
  static constexpr std::size_t call_bytes = 1 << 20;

 private:
  struct Item {
    std::uint64_t channel;
    std::optional<std::uint64_t> sequence; // none for the channel's end
    std::string text;
    // Given back once the page has run the call that carried the text.
    HeldBytes unread;
  };

  struct Call;

  bool queue(Item item);
  void drain();
  // The page has run the last call (or the call failed): the next batch may go.
  void delivered(std::vector<HeldBytes> taken);

  WebKitWebView* m_view;
  std::mutex m_mutex;
  std::deque<Item> m_items;
  bool m_drain_scheduled{false};
  bool m_in_flight{false};
  bool m_closed{false};
};

} // namespace quorath
