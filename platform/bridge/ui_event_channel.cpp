/*
 * Shares one state among the copies of a channel. send numbers each message under the state's
 * mutex and passes it to the sink, with its bytes held against the unread budget. The last copy's
 * release ends the channel and frees the budget.
 */
#include "platform/bridge/ui_event_channel.hpp"

#include <charconv>
#include <mutex>

namespace quorath {

struct UiEventChannel::State {
  std::uint64_t id;
  std::shared_ptr<ChannelSink> sink;
  std::shared_ptr<ByteBudget> unread;
  // Held across the delivery so that the sequence numbers reach the sink in order.
  std::mutex mutex;
  std::uint64_t next_sequence{0};

  State(std::uint64_t channel_id, std::shared_ptr<ChannelSink> channel_sink, std::size_t unread_limit)
      : id(channel_id), sink(std::move(channel_sink)), unread(std::make_shared<ByteBudget>(unread_limit)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Runs when the last copy goes: it reports the end to the sink, then releases any held bytes so
  // that a producer waiting on the budget is not stuck.
  ~State() {
    if (sink) sink->end(id);
    unread->release_all();
  }
};

UiEventChannel::UiEventChannel(std::uint64_t id, std::shared_ptr<ChannelSink> sink, std::size_t unread_limit)
    : m_state(std::make_shared<State>(id, std::move(sink), unread_limit)) {}

std::uint64_t UiEventChannel::id() const {
  return m_state->id;
}

bool UiEventChannel::send(std::string_view json_text) const {
  std::lock_guard lock(m_state->mutex);
  // The sequence advances even when there is no sink, so a number is never handed out twice.
  std::uint64_t sequence = m_state->next_sequence++;
  if (!m_state->sink) return false;
  if (!m_state->sink->deliver(m_state->id, sequence, json_text,
                              HeldBytes(m_state->unread, json_text.size()))) {
    // The page is gone: nothing it will ever take may hold the producer back.
    m_state->unread->release_all();
    return false;
  }
  return true;
}

const std::shared_ptr<ByteBudget>& UiEventChannel::unread() const {
  return m_state->unread;
}

std::optional<std::uint64_t> parse_page_channel(std::string_view text) {
  constexpr std::string_view prefix = "channel:";
  if (!text.starts_with(prefix)) return std::nullopt;
  std::string_view digits = text.substr(prefix.size());
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The digit loop has already refused signs and other characters; this catches overflow, so
  // "channel:18446744073709551616" gives none.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

std::string page_channel_text(std::uint64_t id) {
  return "channel:" + std::to_string(id);
}

} // namespace quorath
