#pragma once
// The six connection commands as rows of the command table: each pulls its arguments in its
// reading order (the first that cannot be read is answered with the bridge's text and nothing
// runs) and answers at once.
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

// calling window, host, port, config, worldId, username, onEvent; the new connection id.
CommandAnswer answer_connect(const CommandCall& call);
// id; null in every case.
CommandAnswer answer_disconnect(const CommandCall& call);
// id, lines; null or "not connected".
CommandAnswer answer_send_lines(const CommandCall& call);
// id, allowed; null or "not connected".
CommandAnswer answer_set_allow_gmcp(const CommandCall& call);
// id, enabled; null or "not connected".
CommandAnswer answer_set_comm_in_main(const CommandCall& call);
// id, config, worldId, username; null or "not connected".
CommandAnswer answer_reconfigure(const CommandCall& call);

} // namespace quorath
