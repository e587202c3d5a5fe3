/*
 * Builds a session from its settings, replaces its stored login and reports its status; a
 * character set picks the decoder mode the main stream starts in, undecided for auto.
 */
#include "core/session.hpp"

#include <utility>

namespace quorath {

DecoderMode decoder_mode_for(Charset charset) {
  switch (charset) {
    case Charset::Cp1252:
      return DecoderMode::Windows1252;
    case Charset::Utf8:
      return DecoderMode::Utf8;
    case Charset::Auto:
      return DecoderMode::Undecided;
  }
  // Only a value outside the enumeration gets here; it decodes as windows-1252.
  return DecoderMode::Windows1252;
}

Session new_session(const SessionConfig& config) {
  Session session;
  if (config.password_prompt) session.prompt_pattern = PromptPattern::compile(*config.password_prompt);
  session.decoder = make_network_decoder(decoder_mode_for(config.charset));
  session.config = config;
  return session;
}

void set_login(Session& session, LoginCredentials login) {
  session.auto_login.set_login(std::move(login));
}

StatusEvent session_status(const Session& session) {
  return StatusEvent{session.compression.active(), session.options.remote_enabled(telnet::option_gmcp)};
}

} // namespace quorath
