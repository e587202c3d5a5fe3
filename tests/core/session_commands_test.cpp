/*
 * Tests the commands that change a live session: set_allow_gmcp driving negotiation of option 201,
 * set_comm_in_main releasing held text, and reconfigure_session applying charset, echo, prompt
 * pattern and login. Each builds a session with new_session, applies a command, then compares
 * session.outgoing as hex and the returned or fed events through describe. Status events read
 * "status:" followed by one flag for compression ('c' or '-') and one for GMCP ('g' or '-').
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session.hpp"
#include "core/session_commands.hpp"
#include "core/session_input.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

// Each row sets whether option 201 was offered and taken up and whether compression started, then
// switches GMCP. Allowing after an offer sends DO plus the hello and reports GMCP on; refusing
// while on sends DONT; asking for the state already in force sends nothing. The config flag
// follows the request in every row.
TEST(SessionCommands, SetAllowGmcp) {
  struct Case {
    const char* name;
    bool offered;
    bool on;
    bool compressed;
    bool allowed;
    std::string outgoing;
    const char* events;
  };
  const std::vector<Case> cases = {
      {"allowed without an offer: the client asks", false, false, false, true, hex(bytes({IAC, DO, 201})),
       ""},
      {"allowed after an offer: DO and hello", true, false, false, true,
       hex(bytes({IAC, DO, 201})) + " " + hex(gmcp_hello_bytes()), "status:-g"},
      {"allowed while on: nothing", true, true, false, true, "", ""},
      {"refused while on: DONT", true, true, false, false, hex(bytes({IAC, DONT, 201})), "status:--"},
      {"refused while off: nothing", true, false, false, false, "", ""},
      {"status tells compression too", true, true, true, false, hex(bytes({IAC, DONT, 201})), "status:c-"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = new_session({});
    // The server's offer, taken up or refused.
    std::vector<std::uint8_t> replies;
    // Agree or Refuse records the offer as taken up or refused; its replies go to a local vector
    // so outgoing shows only what set_allow_gmcp sends.
    if (row.offered) session.options.receive_will(201, row.on ? Consent::Agree : Consent::Refuse, replies);
    // Started directly so the status event carries the compression flag.
    if (row.compressed) session.compression.start();
    EXPECT_EQ(describe(set_allow_gmcp(session, row.allowed)), row.events);
    EXPECT_EQ(hex(session.outgoing), row.outgoing);
    EXPECT_EQ(session.config.allow_gmcp, row.allowed);
  }
}

// Allowing before any offer sends DO; the server's later WILL counts as the answer. A session
// switched off answers a WILL with DONT.
TEST(SessionCommands, AllowGmcpDecidesLaterOffers) {
  SessionConfig config;
  config.allow_gmcp = false;
  Session session = new_session(config);
  set_allow_gmcp(session, true);
  std::vector<SessionEvent> events;
  session_feed(session, bytes({IAC, WILL, 201}), events);
  EXPECT_EQ(describe(events), "status:-g");
  // The WILL answered our DO: no second DO, only the hello.
  EXPECT_EQ(hex(session.outgoing), hex(bytes({IAC, DO, 201})) + " " + hex(gmcp_hello_bytes()));

  Session refusing = new_session({});
  set_allow_gmcp(refusing, false);
  session_feed(refusing, bytes({IAC, WILL, 201}), events);
  EXPECT_EQ(hex(refusing.outgoing), hex(bytes({IAC, DONT, 201})));
}

// A compliant server answers a refusal with WONT, which withdraws its offer; switching GMCP on
// later makes the client ask itself, and greet once the server agrees. A server that keeps
// refusing is asked once per switch, never in answer to its own refusal.
TEST(SessionCommands, GmcpSwitchedOnAgain) {
  struct Step {
    const char* action; // "allow", "forbid", or "recv" for the received bytes
    Bytes received;
    std::string outgoing;
    const char* events;
  };
  const std::string hello = hex(gmcp_hello_bytes());
  const std::string ask = hex(bytes({IAC, DO, 201}));
  const std::string stop = hex(bytes({IAC, DONT, 201}));
  struct Case {
    const char* name;
    bool allowed_at_start;
    std::vector<Step> steps;
  };
  // A WONT never draws a reply; allow sends DO only when no request is pending, so a second allow
  // in a row sends nothing, while allow after a WONT asks again. A forbid before the answer sends
  // nothing, and the late WILL is then refused with DONT.
  const std::vector<Case> cases = {
      {"refused at connect, switched on later",
       false,
       {{"recv", bytes({IAC, WILL, 201}), stop, ""},
        {"recv", bytes({IAC, WONT, 201}), "", ""},
        {"allow", {}, ask, ""},
        {"allow", {}, "", ""},
        {"recv", bytes({IAC, WILL, 201}), hello, "status:-g"},
        {"recv", bytes({IAC, WILL, 201}), "", ""}}},
      {"off, on, off, on again",
       true,
       {{"recv", bytes({IAC, WILL, 201}), ask + " " + hello, "status:-g"},
        {"forbid", {}, stop, "status:--"},
        {"recv", bytes({IAC, WONT, 201}), "", ""},
        {"allow", {}, ask, ""},
        {"recv", bytes({IAC, WILL, 201}), hello, "status:-g"}}},
      {"a server that keeps refusing",
       false,
       {{"allow", {}, ask, ""},
        {"recv", bytes({IAC, WONT, 201}), "", ""},
        {"recv", bytes({IAC, WONT, 201}), "", ""},
        {"allow", {}, ask, ""},
        {"recv", bytes({IAC, WONT, 201}), "", ""}}},
      {"switched off again before the answer",
       false,
       {{"allow", {}, ask, ""}, {"forbid", {}, "", ""}, {"recv", bytes({IAC, WILL, 201}), stop, ""}}},
  };
  // The steps of one row share a session; outgoing is cleared after each step so each expectation
  // covers only that step's bytes.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SessionConfig config;
    config.allow_gmcp = row.allowed_at_start;
    Session session = new_session(config);
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = row.steps[i];
      std::string events;
      if (std::string_view(step.action) == "recv") {
        std::vector<SessionEvent> fed;
        session_feed(session, step.received, fed);
        events = describe(fed);
      } else {
        events = describe(set_allow_gmcp(session, std::string_view(step.action) == "allow"));
      }
      EXPECT_EQ(hex(session.outgoing), step.outgoing);
      EXPECT_EQ(events, step.events);
      session.outgoing.clear();
    }
  }
}

// "Ana:" is held because it may begin the remembered comm line "Ana: oi". Setting comm_in_main
// false again changes nothing; setting it true releases the held text, forgets remembered comm
// lines and switches the hold to PassThrough. A session with nothing held stays Undecided.
TEST(SessionCommands, SetCommInMainReleasesHeldText) {
  Session session = new_session({});
  session.config.comm_in_main = false;
  session.comm.remember("Ana: oi");
  std::vector<SessionEvent> main;
  main.emplace_back(TextEvent{"Ana:", {}});
  EXPECT_TRUE(session.comm.dedupe_main_lines(std::move(main)).empty());

  EXPECT_TRUE(set_comm_in_main(session, false).empty());
  EXPECT_EQ(session.comm.line_hold_state(), LineHoldState::Holding);

  EXPECT_EQ(describe(set_comm_in_main(session, true)), "text:Ana:");
  EXPECT_TRUE(session.config.comm_in_main);
  EXPECT_TRUE(session.comm.recent_comm_lines().empty());
  EXPECT_TRUE(session.comm.held_text().empty());
  EXPECT_TRUE(session.comm.held_events().empty());
  EXPECT_EQ(session.comm.line_hold_state(), LineHoldState::PassThrough);

  Session undecided = new_session({});
  EXPECT_TRUE(set_comm_in_main(undecided, true).empty());
  EXPECT_EQ(undecided.comm.line_hold_state(), LineHoldState::Undecided);
}

// Auto mode settles on UTF-8 after a valid UTF-8 sequence; reconfiguring with the same charset
// keeps that decision, another charset sets the decoder mode, and going back to Auto resets it to
// Undecided. local_echo is taken from the new config while allow_mccp, allow_gmcp and comm_in_main
// are not.
TEST(SessionCommands, ReconfigureAppliesEchoCharsetAndPrompt) {
  SessionConfig initial;
  initial.charset = Charset::Auto;
  Session session = new_session(initial);
  std::vector<SessionEvent> events;
  // 0xC3 0xA9 is a valid two-byte UTF-8 sequence, enough for auto detection to choose UTF-8.
  session_feed(session, bytes({0xC3, 0xA9}), events);
  ASSERT_EQ(session.decoder.decoder_mode, DecoderMode::Utf8);

  SessionConfig next = initial;
  next.local_echo = false;
  next.allow_mccp = false;
  next.allow_gmcp = false;
  next.comm_in_main = false;
  reconfigure_session(session, next, std::nullopt);
  // The same charset keeps the choice already made; the settings with commands of their own stay.
  EXPECT_EQ(session.decoder.decoder_mode, DecoderMode::Utf8);
  EXPECT_FALSE(session.config.local_echo);
  EXPECT_TRUE(session.config.allow_mccp);
  EXPECT_TRUE(session.config.allow_gmcp);
  EXPECT_TRUE(session.config.comm_in_main);

  next.charset = Charset::Cp1252;
  reconfigure_session(session, next, std::nullopt);
  EXPECT_EQ(session.decoder.decoder_mode, DecoderMode::Windows1252);
  next.charset = Charset::Auto;
  reconfigure_session(session, next, std::nullopt);
  EXPECT_EQ(session.decoder.decoder_mode, DecoderMode::Undecided);
  EXPECT_EQ(session.config.charset, Charset::Auto);

  // "PIN:" fails the default pattern but matches "PIN:$"; the same pattern twice keeps masking, no
  // pattern clears prompt_pattern, and a pattern that does not compile is still stored in config
  // yet masks nothing.
  session.current_line = "PIN:";
  auto masked_after = [&](std::optional<std::string> prompt) {
    next.password_prompt = std::move(prompt);
    reconfigure_session(session, next, std::nullopt);
    std::vector<SessionEvent> mask;
    update_input_mask(session, mask);
    return session.input_masked;
  };
  EXPECT_FALSE(masked_after(std::string(default_password_prompt)));
  EXPECT_TRUE(masked_after("PIN:$"));
  EXPECT_TRUE(masked_after("PIN:$"));
  EXPECT_FALSE(masked_after(std::nullopt));
  EXPECT_FALSE(session.prompt_pattern.has_value());
  EXPECT_FALSE(masked_after("PIN:("));
  EXPECT_EQ(session.config.password_prompt, "PIN:(");
}

// The name goes out at a marked prompt; new credentials then replace the login without resetting
// name_sent. Nothing is typed without a waiting prompt; with a password prompt as current line the
// new password waits for quiet, then goes out with a break and the mask lifted. Passing nullopt
// clears the login but keeps the sent flags.
TEST(SessionCommands, ReconfigureReplacesLoginAndMaySendThePassword) {
  Session session = new_session({});
  set_login(session, LoginCredentials{"ana", std::nullopt});
  session.current_line = "Nome: ";
  session.line_marked_prompt = true;
  EXPECT_EQ(describe(auto_login_step(session, true)), "echo:ana");
  // Masked as though the server had asked for the password; outgoing is cleared of the name line.
  session.input_masked = true;
  session.outgoing.clear();

  // Masked, but no prompt waits: nothing is typed.
  EXPECT_TRUE(reconfigure_session(session, {}, LoginCredentials{"bia", "pw"}).empty());
  EXPECT_TRUE(session.outgoing.empty());

  // A password that has just become known goes out at a waiting password prompt, once it has
  // stood quiet; the name is not typed again.
  session.current_line = "Senha: ";
  // This call types nothing itself; it only leaves the session waiting for quiet.
  EXPECT_TRUE(reconfigure_session(session, {}, LoginCredentials{"bia", "pw"}).empty());
  EXPECT_TRUE(login_waits_for_quiet(session));
  EXPECT_EQ(describe(auto_login_at_quiet(session)), "break | masked:0");
  EXPECT_EQ(hex(session.outgoing), hex(bytes({"pw\r\n"})));
  EXPECT_TRUE(session.auto_login.name_sent());
  EXPECT_TRUE(session.auto_login.password_sent());
  EXPECT_EQ(session.auto_login.login(), (LoginCredentials{"bia", "pw"}));

  EXPECT_TRUE(reconfigure_session(session, {}, std::nullopt).empty());
  EXPECT_FALSE(session.auto_login.login().has_value());
  EXPECT_TRUE(session.auto_login.name_sent());
}

} // namespace
} // namespace quorath
