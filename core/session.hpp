#pragma once
// The protocol state of one connection to a game server: received bytes in, session events
// and reply bytes out. A Session does no I/O and takes no locks; its connection task drains
// `outgoing` and `comm_events` after every call.
//
// The Session composes parts that own their state: the option table, compression, GMCP,
// comm-line de-duplication and automatic login, each changed only through its own interface.
// The fields below are the session core's own: the tokenizer, the decoders of the main stream,
// the current line, the settings and the queues the connection task drains.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ansi/ansi_parser.hpp"
#include "core/auto_login.hpp"
#include "core/charset/network_decoder.hpp"
#include "core/comm_dedupe.hpp"
#include "core/compression.hpp"
#include "core/gmcp_state.hpp"
#include "core/prompt_pattern.hpp"
#include "core/session_config.hpp"
#include "core/session_event.hpp"
#include "core/telnet.hpp"
#include "core/telnet_options.hpp"

namespace quorath {

enum class TelnetParseState : unsigned char { Data, Iac, Verb, Subneg, SubnegIac };

struct Session {
  std::vector<std::uint8_t> sb_data;
  std::optional<std::uint8_t> sb_option;
  // The subnegotiation being collected outgrew its limit: it is skipped up to its IAC SE.
  bool sb_overflow = false;
  TelnetParseState parse_state = TelnetParseState::Data;
  std::uint8_t pending_verb = 0;
  // A 0xFF byte has arrived in the data state; from then on typed lines double 0xFF.
  bool server_sent_iac = false;
  NetworkDecoder decoder;
  AnsiParser ansi;
  std::vector<std::uint8_t> outgoing;
  // Plain text of the current main-stream line, read by the input-mask rule.
  std::string current_line;
  std::vector<RoutedEvent> comm_events;
  SessionConfig config;
  // The server ended the current line with IAC GA or IAC EOR: it waits there for input.
  bool line_marked_prompt = false;
  std::optional<PromptPattern> prompt_pattern;
  std::uint8_t ttype_index = 0;
  bool input_masked = false;
  // Storage for the decoded text of each data run, reused call after call.
  std::string decoded_text;

  TelnetOptions options;
  Compression compression;
  GmcpState gmcp;
  CommDedupe comm;
  AutoLogin auto_login;

  // The server performs the option with our agreement (we sent DO).
  bool remote_enabled(std::uint8_t option) const { return options.remote_enabled(option); }
  // We perform the option with the server's agreement (we sent WILL).
  bool local_enabled(std::uint8_t option) const { return options.local_enabled(option); }
  // The option was refused once, in either direction; it is never refused again.
  bool refused(std::uint8_t option) const { return options.refused(option); }
  // The server's last word on GMCP was WILL.
  bool gmcp_offered() const { return options.offered(telnet::option_gmcp); }
  // The server's MCCP2 offer was accepted and not withdrawn.
  bool mccp_armed() const { return options.remote_enabled(telnet::option_mccp2); }
};

// A new session for the settings, with the prompt pattern compiled.
Session new_session(const SessionConfig& config);

// Replaces the login and forgets that anything of it was sent.
void set_login(Session& session, LoginCredentials login);

// The status event as the session stands: compression on, server's GMCP on.
StatusEvent session_status(const Session& session);

// The decoder mode that a character set starts in ("auto" starts undecided).
DecoderMode decoder_mode_for(Charset charset);

// The names the server is given on successive terminal-type requests.
inline constexpr std::array<std::string_view, 4> terminal_type_names = {
    "pueblo", "ansi", "network-virtual-terminal", "unknown"};

} // namespace quorath
