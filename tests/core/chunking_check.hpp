#pragma once
// Hands one server stream to a fresh session's receive step in reads, as the connection task
// would, and collects everything the batches held, normalised so that outcomes of different
// splits of the same stream can be compared: text runs that a read end split are joined, main and
// comm events are kept apart (a batch orders them by read), input-mask changes, which follow the
// line as each read leaves it, are compared by their final state, and so is compression: a status
// event made from data inflated by the read that ends the compressed stream already says it is
// off. Shared by the chunking test and the fuzzer.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/receive.hpp"
#include "core/session.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath::chunking {

struct FeedOutcome {
  std::vector<SessionEvent> events;
  std::vector<std::uint8_t> outgoing;
  std::vector<RoutedEvent> comm_events;
  std::string current_line;
  // Where the stream left the session: the same whatever the split.
  bool inflating = false;
  bool input_masked = false;
  AnsiParser ansi;
  NetworkDecoder decoder;
  // Both sides of every option, with its refusal and offer.
  std::array<OptionEntry, 256> options{};
  std::uint8_t ttype_index = 0;
  bool server_sent_iac = false;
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

// Hands `stream` over cut before each of `cuts` (ascending offsets; out-of-range or repeated ones
// are skipped).
inline FeedOutcome feed_in_pieces(const SessionConfig& config, std::span<const std::uint8_t> stream,
                                  std::span<const std::size_t> cuts) {
  Session session = new_session(config);
  FeedOutcome outcome;
  ReceiveBatch batch;
  std::size_t start = 0;
  std::size_t next_cut = 0;
  while (start < stream.size()) {
    while (next_cut < cuts.size() && cuts[next_cut] <= start) ++next_cut;
    const std::size_t end = next_cut < cuts.size() ? std::min(cuts[next_cut], stream.size()) : stream.size();
    session_receive(session, stream.subspan(start, end - start), batch);
    for (RoutedEvent& routed : batch_events(batch)) {
      if (std::holds_alternative<InputMaskedEvent>(routed.event)) continue;
      if (auto* status = std::get_if<StatusEvent>(&routed.event)) status->compressed = false;
      if (routed.sink == EventSink::Main) {
        append_merged(outcome.events, std::move(routed.event));
      } else {
        append_merged(outcome.comm_events, std::move(routed));
      }
    }
    outcome.outgoing.insert(outcome.outgoing.end(), batch.replies.begin(), batch.replies.end());
    start = end;
  }
  outcome.current_line = session.current_line;
  outcome.inflating = session.compression.active();
  outcome.input_masked = session.input_masked;
  outcome.ansi = session.ansi;
  outcome.decoder = session.decoder;
  for (std::size_t option = 0; option < outcome.options.size(); ++option)
    outcome.options[option] = session.options.entry(static_cast<std::uint8_t>(option));
  outcome.ttype_index = session.ttype_index;
  outcome.server_sent_iac = session.server_sent_iac;
  return outcome;
}

// What a split produced, readable, for failure messages.
inline std::string describe(const FeedOutcome& outcome) {
  return std::string(outcome.inflating ? "inflating" : "not inflating") + ", current line \"" +
         outcome.current_line +
         "\"\n  events: " + testing::describe(std::span<const SessionEvent>(outcome.events)) +
         "\n  comm: " + testing::describe(std::span<const RoutedEvent>(outcome.comm_events)) +
         "\n  outgoing: " + testing::hex(outcome.outgoing) + "\n";
}

} // namespace quorath::chunking
