#include "core/session_commands.hpp"

#include <utility>

#include "core/gmcp.hpp"
#include "core/session_input.hpp"
#include "core/telnet.hpp"

namespace quorath {

std::vector<RoutedEvent> set_comm_in_main(Session& session, bool enabled) {
  session.config.comm_in_main = enabled;
  if (!enabled) return {};
  return route_to_main(session.comm.stop_holding());
}

std::vector<RoutedEvent> set_allow_gmcp(Session& session, bool allowed) {
  session.config.allow_gmcp = allowed;
  // Without a standing offer (a server that was refused answers WONT, which withdraws it) the
  // client asks itself, once; the server's WILL then switches GMCP on and greets.
  const RemoteChange change = allowed ? session.options.enable_remote(telnet::option_gmcp, session.outgoing)
                                      : session.options.disable_remote(telnet::option_gmcp, session.outgoing);
  if (change == RemoteChange::None) return {};
  if (change == RemoteChange::Enabled) send_gmcp_hello(session);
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
  session.auto_login.replace_login(std::move(login));
  return auto_login_step(session, false);
}

} // namespace quorath
