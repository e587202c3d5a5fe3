#pragma once
// Feeds one server stream to a fresh session in pieces, as the connection task would, and
// collects everything the session produced, normalised so that outcomes of different splits
// of the same stream can be compared. Shared by the chunking test and the fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/session.hpp"

namespace quorath::chunking {

struct FeedOutcome {
  std::vector<SessionEvent> events;
  std::vector<std::uint8_t> outgoing;
  std::vector<RoutedEvent> comm_events;
  std::string current_line;
  // Stream bytes taken as telnet data; less than the stream when compression started, since
  // what follows is then compressed data for the inflater.
  std::size_t consumed = 0;
  bool operator==(const FeedOutcome&) const = default;
};

// Appends an event, joining it to the previous one when both are text of one style: chunk
// boundaries and ignored telnet commands split runs of text without changing what they show.
inline void append_merged(std::vector<SessionEvent>& out, SessionEvent event) {
  if (!out.empty()) {
    auto* last = std::get_if<TextEvent>(&out.back());
    const auto* next = std::get_if<TextEvent>(&event);
    if (last != nullptr && next != nullptr && last->style == next->style) {
      last->text += next->text;
      return;
    }
  }
  out.push_back(std::move(event));
}

inline void append_merged(std::vector<RoutedEvent>& out, RoutedEvent routed) {
  if (!out.empty() && out.back().sink == routed.sink && out.back().channel == routed.channel) {
    auto* last = std::get_if<TextEvent>(&out.back().event);
    const auto* next = std::get_if<TextEvent>(&routed.event);
    if (last != nullptr && next != nullptr && last->style == next->style) {
      last->text += next->text;
      return;
    }
  }
  out.push_back(std::move(routed));
}

// Feeds `stream` cut before each of `cuts` (ascending offsets; out-of-range or repeated ones are
// skipped). Feeding stops where the session stops for the start of compression.
inline FeedOutcome feed_in_pieces(const SessionConfig& config, std::span<const std::uint8_t> stream,
                                  std::span<const std::size_t> cuts) {
  Session session = new_session(config);
  FeedOutcome outcome;
  std::vector<SessionEvent> events;
  std::size_t start = 0;
  std::size_t next_cut = 0;
  while (start < stream.size()) {
    while (next_cut < cuts.size() && cuts[next_cut] <= start) ++next_cut;
    const std::size_t end = next_cut < cuts.size() ? std::min(cuts[next_cut], stream.size()) : stream.size();
    events.clear();
    const std::size_t taken = session_feed(session, stream.subspan(start, end - start), events);
    for (SessionEvent& event : events) append_merged(outcome.events, std::move(event));
    outcome.outgoing.insert(outcome.outgoing.end(), session.outgoing.begin(), session.outgoing.end());
    session.outgoing.clear();
    for (RoutedEvent& routed : session.comm_events) append_merged(outcome.comm_events, std::move(routed));
    session.comm_events.clear();
    start += taken;
    // From the start of compression on, the stream is the inflater's input, not telnet data.
    if (session.inflater.has_value()) break;
  }
  outcome.consumed = start;
  outcome.current_line = session.current_line;
  return outcome;
}

// A readable line per event, for failure messages.
inline std::string describe(const SessionEvent& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, TextEvent>) {
          char colours[48];
          std::snprintf(colours, sizeof colours, " fg=%06X bg=%06X", e.style.fg.value_or(0xFFFFFFFFu),
                        e.style.bg.value_or(0xFFFFFFFFu));
          return "text \"" + e.text + "\"" + colours + (e.style.italic ? " i" : "") +
                 (e.style.underline ? " u" : "") + (e.style.strike ? " s" : "");
        } else if constexpr (std::is_same_v<E, EchoEvent> || std::is_same_v<E, NoticeEvent>) {
          return "line \"" + e.text + "\"";
        } else if constexpr (std::is_same_v<E, InputMaskedEvent>) {
          return std::string("inputMasked ") + (e.masked ? "true" : "false");
        } else if constexpr (std::is_same_v<E, GmcpEvent>) {
          return "gmcp " + e.package + " " + e.data.dump();
        } else if constexpr (std::is_same_v<E, StatusEvent>) {
          return std::string("status ") + (e.compressed ? "compressed " : "") + (e.gmcp ? "gmcp" : "");
        } else {
          return std::string(session_event_kind_name(session_event_kind(E{})));
        }
      },
      event);
}

inline std::string describe(const FeedOutcome& outcome) {
  std::string out = "consumed " + std::to_string(outcome.consumed) + ", current line \"" + outcome.current_line + "\"\n";
  for (const SessionEvent& event : outcome.events) out += "  " + describe(event) + "\n";
  for (const RoutedEvent& routed : outcome.comm_events) {
    out += "  comm[" + routed.channel.value_or("") + "] " + describe(routed.event) + "\n";
  }
  out += "  outgoing";
  char hex[4];
  for (std::uint8_t byte : outcome.outgoing) {
    std::snprintf(hex, sizeof hex, " %02X", byte);
    out += hex;
  }
  return out + "\n";
}

} // namespace quorath::chunking
