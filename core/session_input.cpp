#include "core/session_input.hpp"

#include <utility>

#include "core/charset/encode_outgoing.hpp"
#include "core/telnet.hpp"
#include "core/unicode_text.hpp"

namespace quorath {

std::vector<RoutedEvent> route_to_main(std::vector<SessionEvent> events) {
  std::vector<RoutedEvent> routed;
  routed.reserve(events.size());
  for (auto& event : events) routed.push_back(RoutedEvent{EventSink::Main, std::nullopt, std::move(event)});
  return routed;
}

std::vector<RoutedEvent> send_line(Session& session, std::string_view line) {
  const std::vector<std::uint8_t> encoded = encode_outgoing(session.decoder.decoder_mode, line);
  // Before the server has sent any 0xFF it may not speak telnet at all, so 0xFF goes out single.
  if (session.server_sent_iac) {
    append_escaped_iac(session.outgoing, encoded);
  } else {
    session.outgoing.insert(session.outgoing.end(), encoded.begin(), encoded.end());
  }
  session.outgoing.insert(session.outgoing.end(), {'\r', '\n'});

  // A typed line ends the main line that de-duplication may be holding: it is shown now.
  session.held_text.clear();
  session.line_hold_state = LineHoldState::Undecided;
  std::vector<SessionEvent> events = std::exchange(session.held_events, {});

  if (session.input_masked || !session.config.local_echo) {
    events.emplace_back(BreakEvent{});
  } else {
    events.emplace_back(EchoEvent{std::string(line)});
  }
  session.current_line.clear();
  session.line_marked_prompt = false;
  update_input_mask(session, events);
  return route_to_main(std::move(events));
}

void update_input_mask(Session& session, std::vector<SessionEvent>& events) {
  const bool prompt_shown =
      session.prompt_pattern && session.prompt_pattern->matches_anywhere(session.current_line);
  const bool masked = prompt_shown || session.remote_enabled[telnet::option_echo];
  if (masked == session.input_masked) return;
  session.input_masked = masked;
  events.emplace_back(InputMaskedEvent{masked});
}

bool waits_at_prompt(const Session& session) {
  return !trim_unicode_white_space(session.current_line).empty();
}

namespace {

enum class LoginLine { None, Name, Password };

// The login line that the current state calls for, wherever the server stands.
LoginLine due_login_line(const Session& session, bool prompt) {
  if (!session.login) return LoginLine::None;
  if (prompt && !session.name_sent && !session.login->name.empty()) return LoginLine::Name;
  if (session.name_sent && session.input_masked && !session.password_sent && session.login->password)
    return LoginLine::Password;
  return LoginLine::None;
}

std::vector<RoutedEvent> send_login_line(Session& session, LoginLine line) {
  // Copies, because send_line may not keep references into the session's own login.
  const LoginCredentials login = *session.login;
  if (line == LoginLine::Name) {
    session.name_sent = true;
    return send_line(session, login.name);
  }
  session.password_sent = true;
  return send_line(session, *login.password);
}

// Where the current line stands when a login step looks at it.
enum class LineStanding { AsRead, StoodQuiet };

std::vector<RoutedEvent> login_step(Session& session, bool prompt, LineStanding standing) {
  session.login_waits_for_quiet = false;
  session.login_wait_saw_text = false;
  const LoginLine line = due_login_line(session, prompt);
  // Servers greet with whole lines (banners, client detection, protocol headers) and may mask
  // input before they ask for anything; a line typed then is lost, or a password shown. So
  // login lines go only where the server waits for input: after text that ends no line.
  if (line == LoginLine::None || !waits_at_prompt(session)) return {};
  // Such text may still be a banner cut mid-line by where a read ended. It is a prompt once
  // the server says so (GA, EOR) or once it has stood without further bytes for a while.
  if (standing == LineStanding::AsRead && !session.line_marked_prompt) {
    session.login_waits_for_quiet = true;
    session.login_wait_saw_text = prompt;
    return {};
  }
  return send_login_line(session, line);
}

} // namespace

std::vector<RoutedEvent> auto_login_step(Session& session, bool prompt) {
  // Text that came while a line waited for quiet still counts for the name.
  return login_step(session, prompt || session.login_wait_saw_text, LineStanding::AsRead);
}

bool login_waits_for_quiet(const Session& session) {
  return session.login_waits_for_quiet;
}

std::vector<RoutedEvent> auto_login_at_quiet(Session& session) {
  if (!session.login_waits_for_quiet) return {};
  return login_step(session, session.login_wait_saw_text, LineStanding::StoodQuiet);
}

} // namespace quorath
