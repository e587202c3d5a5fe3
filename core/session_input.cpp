#include "core/session_input.hpp"

#include <string>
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
  std::vector<SessionEvent> events = session.comm.end_line();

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
  const bool masked = prompt_shown || session.options.remote_enabled(telnet::option_echo);
  if (masked == session.input_masked) return;
  session.input_masked = masked;
  events.emplace_back(InputMaskedEvent{masked});
}

bool waits_at_prompt(const Session& session) {
  return !trim_unicode_white_space(session.current_line).empty();
}

namespace {

std::vector<RoutedEvent> send_login_line(Session& session, LoginLine line) {
  // A copy, because send_line may not keep references into the session's own login.
  const std::string text = session.auto_login.take_line(line);
  return send_line(session, text);
}

// Where the current line stands when a login step looks at it.
enum class LineStanding { AsRead, StoodQuiet };

std::vector<RoutedEvent> login_step(Session& session, bool prompt, LineStanding standing) {
  session.auto_login.stop_waiting();
  const LoginLine line = session.auto_login.due_line(prompt, session.input_masked);
  // Servers greet with whole lines (banners, client detection, protocol headers) and may mask
  // input before they ask for anything; a line typed then is lost, or a password shown. So
  // login lines go only where the server waits for input: after text that ends no line.
  if (line == LoginLine::None || !waits_at_prompt(session)) return {};
  // Such text may still be a banner cut mid-line by where a read ended. It is a prompt once
  // the server says so (GA, EOR) or once it has stood without further bytes for a while.
  if (standing == LineStanding::AsRead && !session.line_marked_prompt) {
    session.auto_login.wait_for_quiet(prompt);
    return {};
  }
  return send_login_line(session, line);
}

} // namespace

std::vector<RoutedEvent> auto_login_step(Session& session, bool prompt) {
  // Text that came while a line waited for quiet still counts for the name.
  return login_step(session, prompt || session.auto_login.wait_saw_text(), LineStanding::AsRead);
}

bool login_waits_for_quiet(const Session& session) {
  return session.auto_login.waits_for_quiet();
}

std::vector<RoutedEvent> auto_login_at_quiet(Session& session) {
  if (!session.auto_login.waits_for_quiet()) return {};
  return login_step(session, session.auto_login.wait_saw_text(), LineStanding::StoodQuiet);
}

} // namespace quorath
