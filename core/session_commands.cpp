#include "core/session_commands.hpp"

#include <utility>

#include "core/gmcp.hpp"
#include "core/session_input.hpp"
#include "core/telnet.hpp"

namespace quorath {

std::vector<RoutedEvent> set_comm_in_main(Session& session, bool enabled) {
  session.config.comm_in_main = enabled;
  if (!enabled) return {};
  session.recent_comm_lines.clear();
  session.held_text.clear();
  if (session.line_hold_state == LineHoldState::Holding) session.line_hold_state = LineHoldState::PassThrough;
  return route_to_main(std::exchange(session.held_events, {}));
}

std::vector<RoutedEvent> set_allow_gmcp(Session& session, bool allowed) {
  session.config.allow_gmcp = allowed;
  if (allowed == session.remote_enabled[telnet::option_gmcp]) return {};
  if (allowed) {
    // Without a standing offer (a server that was refused answers WONT, which withdraws it)
    // the client asks itself, once; the server's WILL then switches GMCP on and greets.
    if (!session.gmcp_offered) {
      if (!std::exchange(session.gmcp_requested, true))
        session.outgoing.insert(session.outgoing.end(), {telnet::iac, telnet::do_, telnet::option_gmcp});
      return {};
    }
    session.remote_enabled[telnet::option_gmcp] = true;
    session.outgoing.insert(session.outgoing.end(), {telnet::iac, telnet::do_, telnet::option_gmcp});
    send_gmcp_hello(session);
  } else {
    session.remote_enabled[telnet::option_gmcp] = false;
    session.outgoing.insert(session.outgoing.end(), {telnet::iac, telnet::dont, telnet::option_gmcp});
  }
  std::vector<SessionEvent> events;
  events.emplace_back(session_status(session));
  return route_to_main(std::move(events));
}

std::vector<RoutedEvent> reconfigure_session(Session& session, const SessionConfig& config,
                                             std::optional<LoginCredentials> login) {
  session.config.local_echo = config.local_echo;
  if (config.charset != session.config.charset) {
    // Bytes the old decoder still held are lost; "auto" starts its test over.
    session.decoder = make_network_decoder(decoder_mode_for(config.charset));
    session.config.charset = config.charset;
  }
  if (config.password_prompt != session.config.password_prompt) {
    session.prompt_pattern.reset();
    if (config.password_prompt) session.prompt_pattern = PromptPattern::compile(*config.password_prompt);
    session.config.password_prompt = config.password_prompt;
  }
  // The sent flags stay: a name is not typed again once one was.
  session.login = std::move(login);
  return auto_login_step(session, false);
}

} // namespace quorath
