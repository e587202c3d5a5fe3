#pragma once
// Small helpers for the session tests: building byte streams from text and telnet bytes, and a
// one-line transcript of events that rows of a table can state exactly.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/client_version.hpp"
#include "core/session.hpp"
#include "core/session_feed.hpp"
#include "core/telnet.hpp"

namespace quorath::testing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249,
                              NOP = 241, SE = 240;

// One piece of a stream: text (its bytes as written) or one byte value.
struct Piece {
  Piece(const char* chars) : text(chars) {}
  Piece(std::string_view chars) : text(chars) {}
  Piece(int value) : byte(static_cast<std::uint8_t>(value)), is_byte(true) {}
  std::string_view text;
  std::uint8_t byte = 0;
  bool is_byte = false;
};

inline Bytes bytes(std::initializer_list<Piece> pieces) {
  Bytes out;
  for (const Piece& piece : pieces) {
    if (piece.is_byte) {
      out.push_back(piece.byte);
    } else {
      out.insert(out.end(), piece.text.begin(), piece.text.end());
    }
  }
  return out;
}

inline std::string hex(std::span<const std::uint8_t> data) {
  std::string out;
  char buffer[4];
  for (std::uint8_t byte : data) {
    std::snprintf(buffer, sizeof buffer, out.empty() ? "%02X" : " %02X", byte);
    out += buffer;
  }
  return out;
}

inline std::string describe(const SessionEvent& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, TextEvent>) {
          std::string style;
          char colour[16];
          if (e.style.fg) {
            std::snprintf(colour, sizeof colour, "fg=%06X", *e.style.fg);
            style += colour;
          }
          if (e.style.bg) {
            std::snprintf(colour, sizeof colour, "%sbg=%06X", style.empty() ? "" : ",", *e.style.bg);
            style += colour;
          }
          return "text" + (style.empty() ? std::string() : "[" + style + "]") + ":" + e.text;
        } else if constexpr (std::is_same_v<E, EchoEvent>) {
          return "echo:" + e.text;
        } else if constexpr (std::is_same_v<E, NoticeEvent>) {
          return "notice:" + e.text;
        } else if constexpr (std::is_same_v<E, InputMaskedEvent>) {
          return std::string("masked:") + (e.masked ? "1" : "0");
        } else if constexpr (std::is_same_v<E, GmcpEvent>) {
          return "gmcp:" + e.package + " " + gmcp_data(e).dump();
        } else if constexpr (std::is_same_v<E, StatusEvent>) {
          return std::string("status:") + (e.compressed ? "c" : "-") + (e.gmcp ? "g" : "-");
        } else {
          return std::string(session_event_kind_name(session_event_kind(E{})));
        }
      },
      event);
}

// The events joined by " | "; comm events carry their sink and channel in front.
inline std::string describe(std::span<const SessionEvent> events) {
  std::string out;
  for (const SessionEvent& event : events) out += (out.empty() ? "" : " | ") + describe(event);
  return out;
}

inline std::string describe(std::span<const RoutedEvent> events) {
  std::string out;
  for (const RoutedEvent& routed : events) {
    std::string prefix;
    if (routed.sink == EventSink::Comm)
      prefix = "comm" + (routed.channel ? "[" + *routed.channel + "]" : std::string()) + " ";
    out += (out.empty() ? "" : " | ") + prefix + describe(routed.event);
  }
  return out;
}

// Feeds the chunks one after the other, as reads, and gives what they produced.
struct Fed {
  std::string events;
  std::string outgoing;
  std::vector<std::size_t> consumed;
};

inline Fed feed_chunks(Session& session, std::initializer_list<Bytes> chunks) {
  std::vector<SessionEvent> events;
  Fed fed;
  for (const Bytes& chunk : chunks) fed.consumed.push_back(session_feed(session, chunk, events));
  fed.events = describe(events);
  fed.outgoing = hex(session.outgoing);
  session.outgoing.clear();
  return fed;
}

} // namespace quorath::testing

namespace quorath::testing {

// The server offers the option and the session agrees, as after IAC WILL, without the replies.
inline void agree_to_server_option(Session& session, std::uint8_t option) {
  std::vector<std::uint8_t> replies;
  session.options.receive_will(option, Consent::Agree, replies);
}

// What the client announces when GMCP goes on, byte for byte; the version is the project's own.
inline Bytes gmcp_hello_bytes() {
  const std::string hello =
      R"(Core.Hello {"client":"Quorath Client","version":")" + std::string(client_version) + R"("})";
  return bytes(
      {IAC, SB, 201, std::string_view(hello), IAC, SE, IAC, SB, 201,
       R"(Core.Supports.Set ["Core 1","Char 1","Char.Items 1","Char.Afflictions 1","Char.Defences 1",)"
       R"("Comm 1","Comm.Channel 1","Room 1","Quorath.Bonus 1","Quorath.Who 1","Quorath.Highlight 1",)"
       R"("Quorath.Admin 1","Quorath.Group 1","Quorath.Combat 1"])",
       IAC, SE});
}

} // namespace quorath::testing
