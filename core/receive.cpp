#include "core/receive.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/connection_event.hpp"
#include "core/input_limits.hpp"
#include "core/session_feed.hpp"
#include "core/session_input.hpp"

namespace quorath {

namespace {

// Inflated bytes go to the session this many at a time, so that a part can end between slices.
constexpr std::size_t inflated_slice = 16384;

// Feeds the inflated bytes that wait in `batch`, a slice at a time, until all are fed or the
// events reach `part_events`; true when all are fed. A second start of compression inside
// inflated data cannot be honoured (the new stream would be nested in the old one), so it is
// dropped, the page hears that compression is off, and the rest is plain.
bool feed_pending(Session& session, ReceiveBatch& batch, std::vector<SessionEvent>& events,
                  std::size_t part_events) {
  while (batch.pending_at < batch.pending_end) {
    if (events.size() >= part_events) return false;
    const std::size_t slice = std::min(inflated_slice, batch.pending_end - batch.pending_at);
    const std::uint32_t starts = session.compression.starts();
    session.compression.set_feed_continues(batch.pending_at + slice < batch.pending_end);
    const std::size_t used =
        session_feed(session, std::span(batch.inflated).subspan(batch.pending_at, slice), events);
    session.compression.set_feed_continues(false);
    batch.pending_at += used;
    if (session.compression.starts() != starts && batch.pending_at < batch.pending_end &&
        session.compression.active()) {
      session.compression.stop();
      events.emplace_back(session_status(session));
    }
  }
  batch.pending_at = batch.pending_end = 0;
  return true;
}

// Hands inflated output [0, length) to `batch` and feeds it; false when the part is full first.
bool feed_output(Session& session, std::size_t length, ReceiveBatch& batch, std::vector<SessionEvent>& events,
                 std::size_t part_events) {
  batch.pending_at = 0;
  batch.pending_end = length;
  return feed_pending(session, batch, events, part_events);
}

void report_decompression_error(Session& session, std::string_view error, std::vector<SessionEvent>& events) {
  session.compression.stop();
  events.emplace_back(
      NoticeEvent{"Compression error (" + std::string(error) + "); connection data may be lost."});
  events.emplace_back(session_status(session));
}

template <typename Storage>
void release_oversized(Storage& storage, std::size_t keep) {
  if (storage.capacity() > keep) Storage().swap(storage);
}

// Inflates as much of `input` as belongs to the compressed stream and feeds the output, until
// the input is used, the stream ends, or the part is full (`full` is then set). Gives the count
// of input bytes used.
std::size_t inflate_part(Session& session, std::span<const std::uint8_t> input, ReceiveBatch& batch,
                         std::vector<SessionEvent>& events, std::size_t part_events, bool& full) {
  std::vector<std::uint8_t>& output = batch.inflated;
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
      full = !feed_output(session, length, batch, events, part_events);
      length = 0;
      // A start of compression inside what was fed ended this stream: the rest is plain.
      if (full || !session.compression.active()) return position;
    }
    const InflateStep step = session.compression.inflater()->inflate_step(input.subspan(position),
                                                                          std::span(output).subspan(length));
    position += step.consumed;
    length += step.produced;
    const bool output_full = length == output.size();
    if (step.status == InflateStatus::Ok || step.status == InflateStatus::BufferError) {
      if (position < input.size()) {
        if (output_full || step.consumed > 0 || step.produced > 0) continue;
        error = "corrupt stream";
        break;
      }
      if (output_full) continue;
      full = !feed_output(session, length, batch, events, part_events);
      return input.size();
    }
    if (step.status == InflateStatus::StreamEnd) {
      session.compression.stop();
      full = !feed_output(session, length, batch, events, part_events);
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

// Moves a part's main events into the batch, de-duplicated when comm lines stay out of the main
// window.
void take_main_events(Session& session, std::vector<SessionEvent>& events, ReceiveBatch& batch) {
  if (session.config.comm_in_main) {
    std::swap(events, batch.main_events);
  } else {
    session.comm.dedupe_main_lines(events, batch.main_events);
    events.clear();
  }
}

} // namespace

std::size_t inflate_incoming(Session& session, std::span<const std::uint8_t> input,
                             std::vector<std::uint8_t>& output, std::vector<SessionEvent>& events) {
  ReceiveBatch working;
  working.inflated.swap(output);
  bool full = false;
  const std::size_t used = inflate_part(session, input, working, events, SIZE_MAX, full);
  output.swap(working.inflated);
  return used;
}

std::size_t session_receive_part(Session& session, std::span<const std::uint8_t> read, ReceiveBatch& batch,
                                 std::size_t part_events) {
  std::vector<SessionEvent>& events = batch.fed_events;
  events.clear();
  batch.main_events.clear();
  batch.routed_events.clear();
  release_oversized(batch.main_events, events_keep_capacity);
  release_oversized(batch.routed_events, events_keep_capacity);
  bool full = !feed_pending(session, batch, events, part_events);
  std::size_t position = 0;
  while (!full && position < read.size()) {
    const std::span<const std::uint8_t> rest = read.subspan(position);
    position += session.compression.active() ? inflate_part(session, rest, batch, events, part_events, full)
                                             : session_feed(session, rest, events);
  }
  // Text in an earlier part of the read counts for the prompt as well.
  batch.text_seen = batch.text_seen || std::ranges::any_of(events, [](const SessionEvent& event) {
                      return session_event_kind(event) == SessionEventKind::Text;
                    });
  batch.more = full;
  if (full) {
    // A part before the end of the read: its main events alone; the read's comm events, login
    // and replies come with its last part.
    take_main_events(session, events, batch);
    return position;
  }
  update_input_mask(session, events);
  // Taken before de-duplication: text that is held back or dropped still shows a prompt.
  const bool prompt = batch.text_seen || std::ranges::any_of(events, [](const SessionEvent& event) {
                        return session_event_kind(event) == SessionEventKind::Text;
                      });
  batch.text_seen = false;
  take_main_events(session, events, batch);
  std::ranges::move(session.comm_events, std::back_inserter(batch.routed_events));
  session.comm_events.clear();
  std::ranges::move(auto_login_step(session, prompt), std::back_inserter(batch.routed_events));
  // The replies change places with the batch's emptied buffer, so neither is allocated again.
  batch.replies.clear();
  std::swap(batch.replies, session.outgoing);
  release_oversized(batch.inflated, inflate_keep_capacity);
  release_oversized(session.decoded_text, inflate_keep_capacity);
  release_oversized(events, events_keep_capacity);
  return position;
}

void session_receive(Session& session, std::span<const std::uint8_t> read, ReceiveBatch& batch) {
  (void)session_receive_part(session, read, batch, SIZE_MAX);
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
