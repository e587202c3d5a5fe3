#pragma once
// What a connection does with one read from the server, apart from I/O: inflate while MCCP2 is
// active, feed the session, mask input, de-duplicate comm lines, route, and log in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/session.hpp"

namespace quorath {

// Inflates as much of `input` as belongs to the compressed stream and feeds the output to the
// session. Gives the count of input bytes used: all of them, or those up to the end of the
// compressed stream (the rest is plain telnet data). After a decompression error the inflater
// is gone, a notice and a status event are appended, and all of `input` counts as used.
std::size_t inflate_incoming(Session& session, std::span<const std::uint8_t> input,
                             std::vector<SessionEvent>& events);

// Handles one read completely and gives its batch: main events (after de-duplication), then
// comm events, then the events of automatic login. Replies are left in `outgoing`.
std::vector<RoutedEvent> handle_received(Session& session, std::span<const std::uint8_t> data);

// The inflate output starts at this many times the input and always keeps this much room free.
inline constexpr std::size_t inflate_capacity_factor = 4;
inline constexpr std::size_t inflate_min_free = 16384;
// A reused inflate output larger than this is freed after the read instead of kept.
inline constexpr std::size_t inflate_keep_capacity = std::size_t{8} << 20;

} // namespace quorath
