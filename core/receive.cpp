#include "core/receive.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/comm_dedupe.hpp"
#include "core/connection_event.hpp"
#include "core/input_limits.hpp"
#include "core/session_input.hpp"

namespace quorath {

namespace {

// Feeds inflated bytes. A second start of compression inside inflated data cannot be honoured
// (the new stream would be nested in the old one), so it is dropped and the rest is plain.
void feed_inflated(Session& session, std::span<const std::uint8_t> data, std::vector<SessionEvent>& events) {
  while (!data.empty()) {
    const std::size_t used = session_feed(session, data, events);
    data = data.subspan(used);
    if (!data.empty() && session.inflater) session.inflater.reset();
  }
}

void report_decompression_error(Session& session, std::string_view error, std::vector<SessionEvent>& events) {
  session.inflater.reset();
  events.emplace_back(
      NoticeEvent{"Compression error (" + std::string(error) + "); connection data may be lost."});
  events.emplace_back(session_status(session));
}

template <typename Storage>
void release_oversized(Storage& storage, std::size_t keep) {
  if (storage.capacity() > keep) Storage().swap(storage);
}

} // namespace

std::size_t inflate_incoming(Session& session, std::span<const std::uint8_t> input,
                             std::vector<std::uint8_t>& output, std::vector<SessionEvent>& events) {
  const std::size_t wanted = std::min(inflate_capacity_factor * input.size(), inflate_output_limit);
  if (output.size() < wanted) output.resize(wanted);
  std::size_t length = 0;
  std::size_t position = 0;
  std::optional<std::string_view> error;
  for (;;) {
    if (output.size() - length < inflate_min_free && output.size() < inflate_output_limit)
      output.resize(std::min(std::max(2 * output.size(), length + inflate_min_free), inflate_output_limit));
    if (length == output.size()) {
      // Full at the limit: what it holds goes to the session now, and inflating goes on.
      feed_inflated(session, std::span(output).first(length), events);
      length = 0;
      // A start of compression inside what was fed ended this stream: the rest is plain.
      if (!session.inflater) return position;
    }
    const InflateStep step =
        session.inflater->inflate_step(input.subspan(position), std::span(output).subspan(length));
    position += step.consumed;
    length += step.produced;
    const bool full = length == output.size();
    if (step.status == InflateStatus::Ok || step.status == InflateStatus::BufferError) {
      if (position < input.size()) {
        if (full || step.consumed > 0 || step.produced > 0) continue;
        error = "corrupt stream";
        break;
      }
      if (full) continue;
      feed_inflated(session, std::span(output).first(length), events);
      return input.size();
    }
    if (step.status == InflateStatus::StreamEnd) {
      session.inflater.reset();
      feed_inflated(session, std::span(output).first(length), events);
      return position;
    }
    error = step.status == InflateStatus::NeedDictionary
                ? "deflate decompression error: requires a dictionary"
                : "deflate decompression error";
    break;
  }
  report_decompression_error(session, *error, events);
  return input.size();
}

void session_receive(Session& session, std::span<const std::uint8_t> read, ReceiveBatch& batch) {
  std::vector<SessionEvent>& events = batch.fed_events;
  events.clear();
  batch.main_events.clear();
  batch.routed_events.clear();
  release_oversized(batch.main_events, events_keep_capacity);
  release_oversized(batch.routed_events, events_keep_capacity);
  while (!read.empty()) {
    const std::size_t used = session.inflater ? inflate_incoming(session, read, batch.inflated, events)
                                              : session_feed(session, read, events);
    read = read.subspan(used);
  }
  update_input_mask(session, events);
  // Taken before de-duplication: text that is held back or dropped still shows a prompt.
  const bool prompt = std::ranges::any_of(
      events, [](const SessionEvent& event) { return session_event_kind(event) == SessionEventKind::Text; });
  if (session.config.comm_in_main) {
    std::swap(events, batch.main_events);
  } else {
    dedupe_main_lines(session, events, batch.main_events);
    events.clear();
  }
  std::ranges::move(session.comm_events, std::back_inserter(batch.routed_events));
  session.comm_events.clear();
  std::ranges::move(auto_login_step(session, prompt), std::back_inserter(batch.routed_events));
  // The replies change places with the batch's emptied buffer, so neither is allocated again.
  batch.replies.clear();
  std::swap(batch.replies, session.outgoing);
  release_oversized(batch.inflated, inflate_keep_capacity);
  release_oversized(session.decoded_text, inflate_keep_capacity);
  release_oversized(events, events_keep_capacity);
}

std::vector<RoutedEvent> batch_events(const ReceiveBatch& batch) {
  std::vector<RoutedEvent> events;
  events.reserve(batch.main_events.size() + batch.routed_events.size());
  for (const SessionEvent& event : batch.main_events)
    events.push_back({EventSink::Main, std::nullopt, event});
  events.insert(events.end(), batch.routed_events.begin(), batch.routed_events.end());
  return events;
}

void write_batch_message(const ReceiveBatch& batch, std::string& out) {
  write_events_message(batch.main_events, batch.routed_events, out);
}

} // namespace quorath
