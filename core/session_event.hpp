#pragma once
// The records that carry a session's output towards the page. A Session produces SessionEvents;
// the connection task wraps each in a RoutedEvent (main window or comm stream) and writes
// batches of them as "events" messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json_value.hpp"

namespace quorath {

// The style of a run of text. Colours are 0xRRGGBB; an absent colour means the page's default.
// `bold` belongs to the record, but the ANSI parser never sets it: bold shows as a bright colour.
struct TextStyle {
  std::optional<std::uint32_t> fg;
  std::optional<std::uint32_t> bg;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;

  bool operator==(const TextStyle&) const = default;
};

// A run of printable game text in one style, part of the current line.
struct TextEvent {
  std::string text;
  TextStyle style;
  bool operator==(const TextEvent&) const = default;
};

// The end of a line.
struct BreakEvent {
  bool operator==(const BreakEvent&) const = default;
};

// The server asked to clear the screen.
struct ClearScreenEvent {
  bool operator==(const ClearScreenEvent&) const = default;
};

// The server sent BEL.
struct AlertEvent {
  bool operator==(const AlertEvent&) const = default;
};

// The server reset its text attributes for the first time in this session.
struct RemapBlackEvent {
  bool operator==(const RemapBlackEvent&) const = default;
};

// Local echo of a line the user sent.
struct EchoEvent {
  std::string text;
  bool operator==(const EchoEvent&) const = default;
};

// A message of the client itself to the user.
struct NoticeEvent {
  std::string text;
  bool operator==(const NoticeEvent&) const = default;
};

// Input masking (password entry) turned on or off.
struct InputMaskedEvent {
  bool masked = false;
  bool operator==(const InputMaskedEvent&) const = default;
};

// One GMCP message: the package name as received and its data. The session keeps the data as its
// compact JSON text in `data_json` (object keys sorted, as the JSON writer writes a value), and
// `data` is then unused; an event made elsewhere may carry a tree in `data` instead.
struct GmcpEvent {
  std::string package;
  JsonValue data;
  std::string data_json{};
  // Equal when the packages and the data are, in whichever form each event holds its data.
  bool operator==(const GmcpEvent& other) const;
};

// The data of a gmcp event as a JSON value, built from its text when it has no tree.
JsonValue gmcp_data(const GmcpEvent& event);

// Whether MCCP2 is active and whether the server's GMCP option is on.
struct StatusEvent {
  bool compressed = false;
  bool gmcp = false;
  bool operator==(const StatusEvent&) const = default;
};

// The alternatives are in the fixed order of the kinds, so index() is the SessionEventKind.
using SessionEvent = std::variant<TextEvent, BreakEvent, ClearScreenEvent, AlertEvent, RemapBlackEvent,
                                  EchoEvent, NoticeEvent, InputMaskedEvent, GmcpEvent, StatusEvent>;

enum class SessionEventKind : std::uint8_t {
  Text,
  Break,
  ClearScreen,
  Alert,
  RemapBlack,
  Echo,
  Notice,
  InputMasked,
  Gmcp,
  Status,
};

// The kind of an event.
inline SessionEventKind session_event_kind(const SessionEvent& event) {
  return static_cast<SessionEventKind>(event.index());
}

// The kind's name as the page reads it in `t`.
constexpr std::string_view session_event_kind_name(SessionEventKind kind) {
  constexpr std::string_view names[] = {"text", "break",  "clearScreen", "alert", "remapBlack",
                                        "echo", "notice", "inputMasked", "gmcp",  "status"};
  return names[static_cast<std::size_t>(kind)];
}

// Where a routed event is shown: the game window or the channel-talk stream.
enum class EventSink : std::uint8_t { Main, Comm };

// The sink's name as the page reads it in `sink`.
constexpr std::string_view event_sink_name(EventSink sink) {
  return sink == EventSink::Main ? "main" : "comm";
}

// One item of an events batch. `channel` is the channel name of a comm line when the GMCP
// message named one; it is absent for main events.
struct RoutedEvent {
  EventSink sink = EventSink::Main;
  std::optional<std::string> channel;
  SessionEvent event;
  bool operator==(const RoutedEvent&) const = default;
};

} // namespace quorath
