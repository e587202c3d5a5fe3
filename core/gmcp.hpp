#pragma once
// GMCP (telnet option 201): the client's announcement, reading the server's messages, the
// facts kept from a few packages, and routing of channel talk to the comm stream.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "core/session.hpp"

namespace quorath {

// The packages announced in Core.Supports.Set, in order.
inline constexpr std::array<std::string_view, 14> gmcp_supported_packages = {
    "Core 1",          "Char 1",          "Char.Items 1",        "Char.Afflictions 1",
    "Char.Defences 1", "Comm 1",          "Comm.Channel 1",      "Room 1",
    "Quorath.Bonus 1", "Quorath.Who 1",   "Quorath.Highlight 1", "Quorath.Admin 1",
    "Quorath.Group 1", "Quorath.Combat 1"};

// Queues "<package> <compact JSON>" as a GMCP subnegotiation; nothing while GMCP is off.
void send_gmcp(Session& session, std::string_view package, const JsonValue& data);

// Queues Core.Hello and Core.Supports.Set.
void send_gmcp_hello(Session& session);

// Reads one GMCP message (subnegotiation data, IAC IAC already reduced), runs the handler of
// its package and appends a gmcp event to `events`.
void handle_gmcp_message(Session& session, std::span<const std::uint8_t> data,
                         std::vector<SessionEvent>& events);

// Turns one channel message ({"channel", "talker", "text"}) into comm events.
void route_comm_line(Session& session, const JsonValue& message);

// The same for a message whose text and channel name are known: its text as comm events of that
// channel.
void route_comm_text(Session& session, std::string_view text, const std::optional<std::string>& channel);

// Parses one JSON value; a failure is repaired once (control characters inside strings
// escaped) and otherwise gives null.
JsonValue parse_gmcp_body(std::string_view body);

} // namespace quorath
