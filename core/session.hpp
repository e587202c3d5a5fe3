#pragma once
// The protocol state of one connection to a game server: received bytes in, session events
// and reply bytes out. A Session does no I/O and takes no locks; its connection task drains
// `outgoing` and `comm_events` after every call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ansi/ansi_parser.hpp"
#include "core/charset/network_decoder.hpp"
#include "core/comm_dedupe.hpp"
#include "core/decompressor.hpp"
#include "core/json_canonical.hpp"
#include "core/prompt_pattern.hpp"
#include "core/session_config.hpp"
#include "core/session_event.hpp"

namespace quorath {

enum class TelnetParseState : unsigned char { Data, Iac, Verb, Subneg, SubnegIac };

using OptionFlags = std::array<bool, 256>;

struct Session {
  std::vector<std::uint8_t> sb_data;
  std::optional<std::uint8_t> sb_option;
  // The subnegotiation being collected outgrew its limit: it is skipped up to its IAC SE.
  bool sb_overflow = false;
  TelnetParseState parse_state = TelnetParseState::Data;
  std::uint8_t pending_verb = 0;
  // The server's MCCP2 offer was accepted and not withdrawn.
  bool mccp_armed = false;
  // A 0xFF byte has arrived in the data state; from then on typed lines double 0xFF.
  bool server_sent_iac = false;
  NetworkDecoder decoder;
  AnsiParser ansi;
  std::vector<std::uint8_t> outgoing;
  // Plain text of the current main-stream line, read by the input-mask rule.
  std::string current_line;
  std::vector<RoutedEvent> comm_events;
  std::deque<RecentCommLine> recent_comm_lines;
  std::vector<SessionEvent> held_events;
  std::string held_text;
  LineHoldState line_hold_state = LineHoldState::Undecided;
  // Lower-cased names learnt from GMCP.
  std::vector<std::string> mob_names;
  std::vector<std::string> player_names;
  std::string own_name;
  SessionConfig config;
  std::optional<LoginCredentials> login;
  bool name_sent = false;
  bool password_sent = false;
  // The server ended the current line with IAC GA or IAC EOR: it waits there for input.
  bool line_marked_prompt = false;
  // A login line is due at the current line, which has not yet shown itself a prompt: it goes
  // once the line has stood quiet. `login_wait_saw_text` is the prompt flag it waits with.
  bool login_waits_for_quiet = false;
  bool login_wait_saw_text = false;
  std::optional<std::vector<std::string>> who_list;
  // Options the server performs with our agreement (we sent DO).
  OptionFlags remote_enabled{};
  // Options we perform with the server's agreement (we sent WILL).
  OptionFlags local_enabled{};
  // Options refused once, in either direction; never refused again.
  OptionFlags refused{};
  std::optional<PromptPattern> prompt_pattern;
  // MCCP2 is active exactly while this is present.
  std::optional<DecompressorState> inflater;
  // Counts the starts of compression, so that a caller can tell one happened in what it fed.
  std::uint32_t compression_starts = 0;
  // Set while the bytes fed are a piece of a longer run that goes on after them: a start of
  // compression at the piece's end then counts as followed by bytes.
  bool feed_continues = false;
  std::uint8_t ttype_index = 0;
  // The server's last word on GMCP was WILL.
  bool gmcp_offered = false;
  // We sent DO GMCP of our own accord and wait for the answer; its WILL is the agreement
  // and gets no second DO (RFC 1143).
  bool gmcp_requested = false;
  bool input_masked = false;
  // Storage for writing GMCP data as canonical text, reused message after message.
  CanonicalJsonWriter gmcp_json;
  // Storage for the decoded text of each data run, reused call after call.
  std::string decoded_text;
};

// A new session for the settings, with the prompt pattern compiled.
Session new_session(const SessionConfig& config);

// Replaces the login and forgets that anything of it was sent.
void set_login(Session& session, LoginCredentials login);

// Consumes bytes from the front of `bytes`, appending events to `events`, reply bytes to
// `outgoing` and comm events to `comm_events`. Gives the count consumed: all of them, except
// when a start of compression stopped the call; the bytes after the count are compressed.
std::size_t session_feed(Session& session, std::span<const std::uint8_t> bytes,
                         std::vector<SessionEvent>& events);

// The status event as the session stands: compression on, server's GMCP on.
StatusEvent session_status(const Session& session);

// The decoder mode that a character set starts in ("auto" starts undecided).
DecoderMode decoder_mode_for(Charset charset);

// The names the server is given on successive terminal-type requests.
inline constexpr std::array<std::string_view, 4> terminal_type_names = {
    "pueblo", "ansi", "network-virtual-terminal", "unknown"};

} // namespace quorath
