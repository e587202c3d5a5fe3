/*
 * Tests the session's byte feed from end to end: telnet tokenising, option replies chosen from
 * SessionConfig, terminal-type and GMCP messages, status events and the setup helpers. Table rows
 * feed their chunks in order to one new session. Each row then checks the joined event transcript,
 * the hex of all outgoing bytes and that every chunk was consumed in full. The later tests look at
 * single Session fields after a feed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

// events is the describe() transcript and outgoing the hex of every sent byte; both allow flags
// default to true, so a row sets them only to turn a feature off.
struct FeedCase {
  const char* name;
  std::vector<Bytes> chunks;
  const char* events;
  std::string outgoing;
  bool allow_mccp = true;
  bool allow_gmcp = true;
};

// Works like feed_chunks, but events build up across all chunks and session.outgoing is left in
// place.
Fed run(const FeedCase& row, Session& session) {
  std::vector<SessionEvent> events;
  Fed fed;
  for (const Bytes& chunk : row.chunks) fed.consumed.push_back(session_feed(session, chunk, events));
  fed.events = describe(events);
  fed.outgoing = hex(session.outgoing);
  return fed;
}

// Only the two allow flags come from the row; every other setting keeps its default.
SessionConfig config_of(const FeedCase& row) {
  SessionConfig config;
  config.allow_mccp = row.allow_mccp;
  config.allow_gmcp = row.allow_gmcp;
  return config;
}

TEST(TelnetSession, TokenizerAndOptionPolicy) {
  // Byte 255 passed as IAC IAC comes out as C3 BF, the UTF-8 for U+00FF, through the default
  // Windows-1252 decoder. An IAC in front of a byte that is no command drops that byte, and inside
  // a subnegotiation it also ends the subnegotiation unseen. TTYPE SEND (1) is answered with IS
  // (0) and the first name, even when split over three reads. GMCP withdrawn gives DONT and a
  // status with both flags off, and GMCP refused gives one DONT however often it is offered.
  const std::vector<FeedCase> cases = {
      {"escaped 0xFF is one data byte",
       {bytes({"a", IAC, IAC, "b"})},
       "text:a\xC3\xBF"
       "b",
       ""},
      {"text, GA, text: two runs", {bytes({"abc", IAC, GA, "def"})}, "text:abc | text:def", ""},
      {"NOP and a stray SE are ignored",
       {bytes({"a", IAC, NOP, "b", IAC, SE, "c"})},
       "text:a | text:b | text:c",
       ""},
      {"IAC before a letter drops the letter", {bytes({"ab", IAC, "xcd"})}, "text:ab | text:cd", ""},
      {"chunk ends with IAC",
       {bytes({"ab", IAC}), bytes({IAC, "cd"})},
       "text:ab | text:\xC3\xBF"
       "cd",
       ""},
      {"chunk ends with IAC WILL", {bytes({IAC, WILL}), bytes({1})}, "", hex(bytes({IAC, DO, 1}))},
      {"chunk ends inside a terminal-type request",
       {bytes({IAC, SB, 24}), bytes({1, IAC}), bytes({SE, "x"})},
       "text:x",
       hex(bytes({IAC, SB, 24, 0, "pueblo", IAC, SE}))},
      {"aborted subnegotiation is never delivered, the rest is data",
       {bytes({IAC, SB, 24, 1, IAC, "xyz"})},
       "text:yz",
       ""},
      {"IAC SB IAC SE is an empty subnegotiation of option 0",
       {bytes({IAC, SB, IAC, SE, "k"})},
       "text:k",
       ""},
      {"WILL ECHO twice: one DO", {bytes({IAC, WILL, 1, IAC, WILL, 1})}, "", hex(bytes({IAC, DO, 1}))},
      {"WONT ECHO while off: no reply", {bytes({IAC, WONT, 1})}, "", ""},
      {"WILL then WONT ECHO",
       {bytes({IAC, WILL, 1, IAC, WONT, 1})},
       "",
       hex(bytes({IAC, DO, 1, IAC, DONT, 1}))},
      {"WILL EOR accepted", {bytes({IAC, WILL, 25})}, "", hex(bytes({IAC, DO, 25}))},
      {"an option refused once is never refused again in either direction",
       {bytes({IAC, WILL, 5, IAC, DO, 5, IAC, WILL, 5})},
       "",
       hex(bytes({IAC, DONT, 5}))},
      {"DO first, then WILL of the same option",
       {bytes({IAC, DO, 31, IAC, WILL, 31})},
       "",
       hex(bytes({IAC, WONT, 31}))},
      {"WILL TTYPE refused while DO TTYPE is accepted once",
       {bytes({IAC, WILL, 24, IAC, DO, 24, IAC, DO, 24})},
       "",
       hex(bytes({IAC, DONT, 24, IAC, WILL, 24}))},
      {"DONT TTYPE after agreeing: WONT, then DO again is accepted",
       {bytes({IAC, DO, 24, IAC, DONT, 24, IAC, DONT, 24, IAC, DO, 24})},
       "",
       hex(bytes({IAC, WILL, 24, IAC, WONT, 24, IAC, WILL, 24}))},
      {"DONT of an option never agreed: nothing", {bytes({IAC, DONT, 1})}, "", ""},
      {"terminal type IS from the server is ignored", {bytes({IAC, SB, 24, 0, "vt100", IAC, SE})}, "", ""},
      {"GMCP accepted: DO, hello, status",
       {bytes({IAC, WILL, 201})},
       "status:-g",
       hex(bytes({IAC, DO, 201})) + " " + hex(gmcp_hello_bytes())},
      {"GMCP offered twice: accepted once",
       {bytes({IAC, WILL, 201}), bytes({IAC, WILL, 201})},
       "status:-g",
       hex(bytes({IAC, DO, 201})) + " " + hex(gmcp_hello_bytes())},
      {"GMCP withdrawn: DONT and status",
       {bytes({IAC, WILL, 201, IAC, WONT, 201})},
       "status:-g | status:--",
       hex(bytes({IAC, DO, 201})) + " " + hex(gmcp_hello_bytes()) + " " + hex(bytes({IAC, DONT, 201}))},
      {"GMCP not allowed: one DONT",
       {bytes({IAC, WILL, 201, IAC, WILL, 201, IAC, WONT, 201})},
       "",
       hex(bytes({IAC, DONT, 201})),
       true,
       false},
      {"GMCP message while GMCP is off makes no event",
       {bytes({IAC, SB, 201, "Core.Ping {}", IAC, SE})},
       "",
       ""},
      {"GMCP message while on makes a gmcp event",
       {bytes({IAC, WILL, 201}), bytes({IAC, SB, 201, "Char.Vitals {\"hp\":5}", IAC, SE})},
       "status:-g | gmcp:Char.Vitals {\"hp\":5}",
       hex(bytes({IAC, DO, 201})) + " " + hex(gmcp_hello_bytes())},
      {"MCCP2 not allowed: DONT once",
       {bytes({IAC, WILL, 86, IAC, WILL, 86})},
       "",
       hex(bytes({IAC, DONT, 86})),
       false},
      {"start sequence without an accepted offer is ignored",
       {bytes({IAC, SB, 86, IAC, SE, "plain"})},
       "text:plain",
       ""},
      {"start sequence after WONT MCCP2 is ignored",
       {bytes({IAC, WILL, 86, IAC, WONT, 86}), bytes({IAC, SB, 86, IAC, SE, "plain"})},
       "text:plain",
       hex(bytes({IAC, DO, 86, IAC, DONT, 86}))},
      {"unknown option offered: refused", {bytes({IAC, WILL, 200})}, "", hex(bytes({IAC, DONT, 200}))},
  };
  for (const FeedCase& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = new_session(config_of(row));
    const Fed fed = run(row, session);
    EXPECT_EQ(fed.events, row.events);
    EXPECT_EQ(fed.outgoing, row.outgoing);
    // Every chunk in every row must be consumed in full; only an MCCP start followed by more bytes
    // stops early.
    for (std::size_t i = 0; i < row.chunks.size(); ++i) EXPECT_EQ(fed.consumed[i], row.chunks[i].size());
  }
}

TEST(TelnetSession, ServerSentIacFollowsAnyIac) {
  // Any IAC counts, whether an escaped data byte, GA or a whole subnegotiation; only plain text
  // leaves the flag false.
  const std::vector<std::pair<Bytes, bool>> cases = {
      {bytes({"plain text\r\n"}), false},
      {bytes({"x", IAC, IAC}), true},
      {bytes({IAC, GA}), true},
      {bytes({IAC, SB, 24, 1, IAC, SE}), true},
  };
  for (const auto& [input, expected] : cases) {
    Session session = new_session({});
    std::vector<SessionEvent> events;
    session_feed(session, input, events);
    EXPECT_EQ(session.server_sent_iac, expected) << hex(input);
  }
}

TEST(TelnetSession, TerminalTypesCycleInFiveSteps) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  const Bytes request = bytes({IAC, SB, 24, 1, IAC, SE});
  std::vector<std::string> names;
  // Seven requests, each read with outgoing cleared; the name is what lies between the four bytes
  // IAC SB 24 0 and the closing IAC SE.
  for (int i = 0; i < 7; ++i) {
    session.outgoing.clear();
    session_feed(session, request, events);
    const Bytes& out = session.outgoing;
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(hex(std::span(out).first(4)), hex(bytes({IAC, SB, 24, 0})));
    names.emplace_back(out.begin() + 4, out.end() - 2);
  }
  // Three names, then "unknown" twice, then back to the start: a cycle of five replies. The
  // requests make no events.
  EXPECT_EQ(names, (std::vector<std::string>{"pueblo", "ansi", "network-virtual-terminal", "unknown",
                                             "unknown", "pueblo", "ansi"}));
  EXPECT_TRUE(events.empty());
}

TEST(TelnetSession, GmcpOfferIsTrackedWhenRefused) {
  SessionConfig config;
  config.allow_gmcp = false;
  Session session = new_session(config);
  std::vector<SessionEvent> events;
  session_feed(session, bytes({IAC, WILL, 201}), events);
  // The refused offer is still tracked as offered; WONT clears it, and since GMCP was never on no
  // status event is made.
  EXPECT_TRUE(session.gmcp_offered());
  EXPECT_FALSE(session.remote_enabled(201));
  session_feed(session, bytes({IAC, WONT, 201}), events);
  EXPECT_FALSE(session.gmcp_offered());
  EXPECT_EQ(hex(session.outgoing), hex(bytes({IAC, DONT, 201})));
  EXPECT_TRUE(events.empty());
}

TEST(TelnetSession, CurrentLineFollowsBreaksAndClears) {
  // The line holds the text after the last CR LF or LF. GA splits text runs but does not end the
  // line, colour escapes are stripped, and ESC [2J throws away the text before it.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {bytes({"one\r\ntwo"}), "two"},
      {bytes({"a", IAC, GA, "b"}), "ab"},
      {bytes({"\x1b[31mred\x1b[0m plain"}), "red plain"},
      {bytes({"old\x1b[2Jnew"}), "new"},
      {bytes({"line\n"}), ""},
  };
  for (const auto& [input, line] : cases) {
    Session session = new_session({});
    std::vector<SessionEvent> events;
    session_feed(session, input, events);
    EXPECT_EQ(session.current_line, line) << hex(input);
  }
}

TEST(TelnetSession, EmptyInputDoesNothing) {
  Session session = new_session({});
  // The vector already holds one event; feeding nothing returns 0 and neither clears it nor adds
  // to it.
  std::vector<SessionEvent> events{BreakEvent{}};
  EXPECT_EQ(session_feed(session, {}, events), 0u);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(session.outgoing.empty());
}

TEST(TelnetSession, NewSessionStartsAsConfigured) {
  SessionConfig config;
  // Auto starts the decoder Undecided, and the unclosed parenthesis gives no prompt pattern, while
  // the config is still kept exactly as given.
  config.charset = Charset::Auto;
  config.password_prompt = "(unclosed";
  const Session session = new_session(config);
  EXPECT_EQ(session.decoder.decoder_mode, DecoderMode::Undecided);
  EXPECT_FALSE(session.prompt_pattern.has_value());
  EXPECT_EQ(session.config, config);
  EXPECT_EQ(session.parse_state, TelnetParseState::Data);
  EXPECT_FALSE(session.auto_login.login().has_value());

  const Session defaults = new_session({});
  // With defaults the pattern is built from default_password_prompt and the decoder starts in
  // Windows-1252.
  ASSERT_TRUE(defaults.prompt_pattern.has_value());
  EXPECT_EQ(defaults.prompt_pattern->source(), default_password_prompt);
  EXPECT_EQ(defaults.decoder.decoder_mode, DecoderMode::Windows1252);
}

TEST(TelnetSession, SetLoginReplacesAndClearsSentFlags) {
  Session session = new_session({});
  // Both lines are taken first, so the flags checked below are known to have been set before
  // set_login resets them.
  set_login(session, {"bia", "pw"});
  session.auto_login.take_line(LoginLine::Name);
  session.auto_login.take_line(LoginLine::Password);
  ASSERT_TRUE(session.auto_login.password_sent());
  set_login(session, LoginCredentials{"ana", "segredo"});
  EXPECT_EQ(session.auto_login.login(), (LoginCredentials{"ana", "segredo"}));
  EXPECT_FALSE(session.auto_login.name_sent());
  EXPECT_FALSE(session.auto_login.password_sent());
}

TEST(TelnetSession, FrameSubnegotiationDoublesIac) {
  // A 255 in the payload is doubled, and an empty payload still gives the five framing bytes.
  EXPECT_EQ(hex(frame_subnegotiation(201, bytes({"a", 255, "b"}))),
            hex(bytes({IAC, SB, 201, "a", IAC, IAC, "b", IAC, SE})));
  EXPECT_EQ(hex(frame_subnegotiation(24, {})), hex(bytes({IAC, SB, 24, IAC, SE})));
}

} // namespace
} // namespace quorath
