#pragma once
// The user's side of a session: typed lines to bytes and echoes, input masking while a
// password is asked for, and automatic login with the stored name and password.
#include <string_view>
#include <vector>

#include "core/session.hpp"

namespace quorath {

// Encodes the line in the session's character set, doubles 0xFF once the server has sent
// one, appends it with CR LF to `outgoing`, and gives the held main events followed by the
// line's echo (a break when input is masked or local echo is off), all for sink "main".
std::vector<RoutedEvent> send_line(Session& session, std::string_view line);

// Recomputes `input_masked` from the prompt pattern and the server's ECHO; appends an
// inputMasked event to `events` when it changed.
void update_input_mask(Session& session, std::vector<SessionEvent>& events);

// True when the server waits at a prompt: the current line holds text that no line break ended.
bool waits_at_prompt(const Session& session);

// Sends at most one login line, and only where the server waits at a prompt that GA or EOR
// ended: the name when `prompt` (the chunk showed text) and it was not sent yet, else the
// password at a later prompt while input is masked. At a line that GA or EOR did not end, the
// line waits for quiet instead (login_waits_for_quiet).
std::vector<RoutedEvent> auto_login_step(Session& session, bool prompt);

// True when a login line waits for the current line to stand quiet, with no further bytes from
// the server, before it is sent.
bool login_waits_for_quiet(const Session& session);

// The current line has stood quiet: sends the login line that waited for it, if it is still
// due there.
std::vector<RoutedEvent> auto_login_at_quiet(Session& session);

// Wraps session events for sink "main" without a channel, in order.
std::vector<RoutedEvent> route_to_main(std::vector<SessionEvent> events);

} // namespace quorath
