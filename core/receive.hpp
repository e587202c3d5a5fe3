#pragma once
// The receive step: the bytes of one read from the server in, one batch out. Inflating while
// MCCP2 is active, feeding the session, input masking, comm-line de-duplication, routing and
// automatic login all happen inside it, so the connection task only reads, calls it, sends the
// batch's events as one message and writes its replies.
//
// Where a read ends is invisible in the output (text runs may split, nothing else changes),
// except in these cases, where the protocol itself looks at the read:
// - a corrupt compressed stream: the rest of that read is discarded, and so is what the read had
//   inflated before the error but not yet fed;
// - a start of compression inside inflated data (a nested start): the running stream is kept
//   when the start is the last byte the read inflated, and dropped otherwise, with a status
//   event saying that compression is off;
// - the end of compression: MCCP2 counts as off from the read that reaches the end, so a status
//   event made from data that this read inflated already says `compressed` false;
// - de-duplication with comm lines out of the main window: a comm line matches a main copy of
//   the same read or of a later one, never one already sent;
// - input masking and automatic login: they look at the current line as it stands at the end
//   of each read. Automatic login answers it then only when GA or EOR ended it; otherwise the
//   session says that a login line waits for quiet (login_waits_for_quiet), which its caller
//   times.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/session.hpp"

namespace quorath {

// One read's output, and the storage that the next read reuses. A connection keeps one. Its
// events are, in order, the main events (routed to the main window, without a channel), then the
// comm events, then those of automatic login; the main ones are kept as they came from the
// session, never wrapped one by one.
struct ReceiveBatch {
  // The main events after de-duplication.
  std::vector<SessionEvent> main_events;
  // The comm events, then those of automatic login.
  std::vector<RoutedEvent> routed_events;
  // Bytes for the server: replies to negotiations, GMCP, login lines.
  std::vector<std::uint8_t> replies;
  // Working storage, kept between reads so that steady reading allocates no buffers.
  std::vector<SessionEvent> fed_events;
  std::vector<std::uint8_t> inflated;
  // Inflated bytes [pending_at, pending_end) of `inflated` not fed yet: the rest of a read
  // whose part was full.
  std::size_t pending_at = 0;
  std::size_t pending_end = 0;
  // The batch is a part of a read whose rest is still to come.
  bool more = false;
  // An earlier part of this read held text.
  bool text_seen = false;

  bool empty() const { return main_events.empty() && routed_events.empty(); }
};

// The batch's events as the message lists them, each routed.
std::vector<RoutedEvent> batch_events(const ReceiveBatch& batch);

// Writes the batch's "events" message into `out` (whose earlier contents are discarded).
void write_batch_message(const ReceiveBatch& batch, std::string& out);

// Handles the bytes of one read completely and leaves its output in `batch` (whose earlier
// contents are discarded). Storage grown by an unusually large read is given back afterwards.
void session_receive(Session& session, std::span<const std::uint8_t> read, ReceiveBatch& batch);

// The same a part at a time, for a read that may inflate to far more than one message should
// hold: inflating stops once the part's events reach `part_events`, and `batch` holds that part
// (its main events alone) with `more` set. Gives the count of bytes of `read` used; call again
// with the rest (empty when all was used) while `more` is set. The parts together hold the
// events of the whole read, in order; the last one ends as session_receive does.
std::size_t session_receive_part(Session& session, std::span<const std::uint8_t> read, ReceiveBatch& batch,
                                 std::size_t part_events);

// Events in a part of a read, at most and about: with a slice of inflated bytes beyond it, a part's
// message stays near a megabyte.
inline constexpr std::size_t receive_part_events = 16384;

// Inflates as much of `input` as belongs to the compressed stream and feeds the output to the
// session, using `output` as the inflate buffer. Gives the count of input bytes used: all of
// them, or those up to the end of the compressed stream (the rest is plain telnet data). After a
// decompression error the inflater is gone, a notice and a status event are appended, and all of
// `input` counts as used.
std::size_t inflate_incoming(Session& session, std::span<const std::uint8_t> input,
                             std::vector<std::uint8_t>& output, std::vector<SessionEvent>& events);

// The inflate output starts at this many times the input and always keeps this much room free.
inline constexpr std::size_t inflate_capacity_factor = 4;
inline constexpr std::size_t inflate_min_free = 16384;
// Working storage larger than this after a read is freed instead of kept.
inline constexpr std::size_t inflate_keep_capacity = std::size_t{2} << 20;
inline constexpr std::size_t events_keep_capacity = 65536;

} // namespace quorath
