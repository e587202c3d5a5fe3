#pragma once
// The receiving half of the session core: the telnet tokenizer, the option policy, the
// terminal-type cycle, the start of MCCP2 and the path from data bytes to events.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/session.hpp"

namespace quorath {

// Consumes bytes from the front of `bytes`, appending events to `events`, reply bytes to
// `outgoing` and comm events to `comm_events`. Gives the count consumed: all of them, except
// when a start of compression stopped the call; the bytes after the count are compressed.
std::size_t session_feed(Session& session, std::span<const std::uint8_t> bytes,
                         std::vector<SessionEvent>& events);

} // namespace quorath
