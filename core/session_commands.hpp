#pragma once
// The effects of the connection commands on a session, apart from I/O: the connection task
// calls these and sends what they give.
#include <optional>
#include <vector>

#include "core/session.hpp"

namespace quorath {

// Sets commInMain; switching it on forgets remembered comm lines, stops holding the current
// line and gives the held events for sink "main" (empty when nothing was held).
std::vector<RoutedEvent> set_comm_in_main(Session& session, bool enabled);

// Sets allowGmcp and switches the server's GMCP on (only when it offered) or off, queuing DO or
// DONT and, when on, the hello. Gives a status event for sink "main" after a change, else none.
std::vector<RoutedEvent> set_allow_gmcp(Session& session, bool allowed);

// Applies localEcho, charset and passwordPrompt of the new settings, replaces the login without
// clearing what was sent, and runs one automatic-login step; gives that step's events.
std::vector<RoutedEvent> reconfigure_session(Session& session, const SessionConfig& config,
                                             std::optional<LoginCredentials> login);

} // namespace quorath
