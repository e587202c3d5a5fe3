#include "app/connection/received_data.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/comm_dedupe.hpp"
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

// The inflate output is reused from read to read on each worker thread: a fresh megabyte per read
// cost more in page faults than the inflating itself. Nothing here suspends, so no two reads
// share it at once. After an unusually large read it is given back rather than kept.
std::vector<std::uint8_t>& inflate_output(std::size_t wanted) {
  thread_local std::vector<std::uint8_t> output;
  if (output.size() < wanted) output.resize(wanted);
  return output;
}

void release_oversized(std::vector<std::uint8_t>& output) {
  if (output.capacity() > inflate_keep_capacity) std::vector<std::uint8_t>().swap(output);
}

} // namespace

std::size_t inflate_incoming(Session& session, std::span<const std::uint8_t> input,
                             std::vector<SessionEvent>& events) {
  std::vector<std::uint8_t>& output = inflate_output(inflate_capacity_factor * input.size());
  std::size_t length = 0;
  std::size_t position = 0;
  std::optional<std::string_view> error;
  for (;;) {
    if (output.size() - length < inflate_min_free)
      output.resize(std::max(2 * output.size(), length + inflate_min_free));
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
      release_oversized(output);
      return input.size();
    }
    if (step.status == InflateStatus::StreamEnd) {
      session.inflater.reset();
      feed_inflated(session, std::span(output).first(length), events);
      release_oversized(output);
      return position;
    }
    error = step.status == InflateStatus::NeedDictionary
                ? "deflate decompression error: requires a dictionary"
                : "deflate decompression error";
    break;
  }
  release_oversized(output);
  report_decompression_error(session, *error, events);
  return input.size();
}

std::vector<RoutedEvent> handle_received(Session& session, std::span<const std::uint8_t> data) {
  std::vector<SessionEvent> events;
  while (!data.empty()) {
    const std::size_t used =
        session.inflater ? inflate_incoming(session, data, events) : session_feed(session, data, events);
    data = data.subspan(used);
  }
  update_input_mask(session, events);
  // Taken before de-duplication: text that is held back or dropped still shows a prompt.
  const bool prompt = std::ranges::any_of(
      events, [](const SessionEvent& event) { return session_event_kind(event) == SessionEventKind::Text; });
  if (!session.config.comm_in_main) events = dedupe_main_lines(session, std::move(events));
  std::vector<RoutedEvent> batch = route_to_main(std::move(events));
  std::ranges::move(session.comm_events, std::back_inserter(batch));
  session.comm_events.clear();
  std::ranges::move(auto_login_step(session, prompt), std::back_inserter(batch));
  return batch;
}

} // namespace quorath
