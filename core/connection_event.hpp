#pragma once
// The messages a connection sends to the page on its event channel, and the writer of their
// exact JSON text. Members are written in declared order, never sorted; only GMCP data, a
// JsonValue, comes out with its object keys in byte-wise order.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_writer.hpp"
#include "core/session_event.hpp"

namespace quorath {

enum class ConnectionEventKind : unsigned char { Connecting, Connected, Events, Disconnected };

struct ConnectionEvent {
  ConnectionEventKind kind = ConnectionEventKind::Connecting;
  // Only for Events: the batch, in order.
  std::vector<RoutedEvent> events;
  // Only for Disconnected: the error text, or none for a normal end.
  std::optional<std::string> reason;

  static ConnectionEvent connecting() { return {ConnectionEventKind::Connecting, {}, {}}; }
  static ConnectionEvent connected() { return {ConnectionEventKind::Connected, {}, {}}; }
  static ConnectionEvent batch(std::vector<RoutedEvent> events) {
    return {ConnectionEventKind::Events, std::move(events), {}};
  }
  static ConnectionEvent disconnected(std::optional<std::string> reason) {
    return {ConnectionEventKind::Disconnected, {}, std::move(reason)};
  }

  bool operator==(const ConnectionEvent&) const = default;
};

// Where a connection's messages go: the page's event channel. A failed send is the channel's
// own business; the connection carries on either way.
class ConnectionEventChannel {
 public:
  virtual ~ConnectionEventChannel() = default;
  // Sends one JSON text; the text is the caller's and is reused after the call.
  virtual void send_json_text(std::string_view text) = 0;
};

// The compact JSON text of one connection message.
std::string write_connection_event(const ConnectionEvent& event);

// The compact JSON text of an "events" message holding `events`.
std::string write_events_message(std::span<const RoutedEvent> events);
// The same, written into `out` (whose earlier contents are discarded) so that its storage is
// reused message after message.
void write_events_message(std::span<const RoutedEvent> events, std::string& out);

// The same for a batch whose first events are main events, routed to the main window without a
// channel, followed by `routed`.
void write_events_message(std::span<const SessionEvent> main, std::span<const RoutedEvent> routed,
                          std::string& out);

// Appends the JSON object of one routed event to `out`.
void append_routed_event_json(std::string& out, const RoutedEvent& event);

// Writes an "events" message into `text` and hands it to the channel; the events and the text
// stay the caller's.
void emit_events_message(ConnectionEventChannel& channel, std::span<const RoutedEvent> events,
                         std::string& text);

// Writes the event and hands the text to the channel.
void emit_connection_event(ConnectionEventChannel& channel, ConnectionEvent event);

} // namespace quorath
