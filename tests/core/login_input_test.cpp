/*
 * Exercises the input side of a session: send_line encoding, escaping and echoing a typed line,
 * update_input_mask deciding when typed input is hidden, and automatic login typing stored
 * credentials only at prompts. Each test builds a Session with new_session, sets its public fields
 * or feeds raw bytes through session_feed, then checks session.outgoing as hex and the events
 * through describe. LoginRun repeats the order the connection task uses: feed a chunk, update the
 * mask, let auto_login_step react, and call auto_login_at_quiet once the server goes quiet. Prompt
 * pattern compilation and white-space widening are checked directly at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/prompt_pattern.hpp"
#include "core/session.hpp"
#include "core/session_input.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

// Each row fixes the charset, whether the server has already sent IAC, local echo and masking,
// then checks the exact wire bytes and described events of sending one line. The rows show that
// 0xFF is doubled only after the server sent IAC, that a character windows-1252 lacks goes out as
// '?' while the echo keeps the original text, and that echo off or masking gives a break event
// instead of an echo.
TEST(LoginInput, SendLineEncodesEscapesAndEchoes) {
  struct Case {
    const char* name;
    Charset charset;
    bool server_sent_iac;
    bool local_echo;
    bool masked;
    std::string line;
    // Exact bytes expected in session.outgoing; every row ends them with CR LF, even for an empty
    // line.
    Bytes wire;
    // describe() output: events joined by " | ", such as "echo:x", "break" or "masked:0".
    const char* events;
  };
  // Auto while the decoder is still undecided encodes as windows-1252, so á becomes the single
  // byte 0xE1 rather than its two UTF-8 bytes.
  const std::vector<Case> cases = {
      {"auto still undecided sends windows-1252", Charset::Auto, false, true, false, "\u00e1",
       bytes({0xE1, "\r\n"}), "echo:\u00e1"},
      {"0xFF doubled once the server sent IAC", Charset::Cp1252, true, true, false, "\u00ff",
       bytes({0xFF, 0xFF, "\r\n"}), "echo:\u00ff"},
      {"0xFF single before the server sent IAC", Charset::Cp1252, false, true, false, "\u00ff",
       bytes({0xFF, "\r\n"}), "echo:\u00ff"},
      {"character missing from windows-1252", Charset::Cp1252, false, true, false, "a\u2192b",
       bytes({"a?b\r\n"}), "echo:a\u2192b"},
      {"UTF-8 sends the character's bytes", Charset::Utf8, true, true, false, "\u2192",
       bytes({0xE2, 0x86, 0x92, "\r\n"}), "echo:\u2192"},
      {"euro sign in windows-1252", Charset::Cp1252, false, true, false, "\u20ac", bytes({0x80, "\r\n"}),
       "echo:\u20ac"},
      {"local echo off: a break", Charset::Cp1252, false, false, false, "look", bytes({"look\r\n"}), "break"},
      {"masked input: a break, and the mask lifts with the line", Charset::Cp1252, false, true, true,
       "secret", bytes({"secret\r\n"}), "break | masked:0"},
      {"empty line sends only CR LF", Charset::Cp1252, false, true, false, "", bytes({"\r\n"}), "echo:"},
      {"line ends inside the line are sent as they are", Charset::Cp1252, false, true, false, "a\rb",
       bytes({"a\rb\r\n"}), "echo:a\rb"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SessionConfig config;
    config.charset = row.charset;
    config.local_echo = row.local_echo;
    Session session = new_session(config);
    // Set directly so each row picks the IAC-doubling rule without feeding negotiation bytes
    // first.
    session.server_sent_iac = row.server_sent_iac;
    session.input_masked = row.masked;
    // A pending prompt line; every row expects send_line to clear it, since the typed line ends
    // the current line.
    session.current_line = "Senha: ";
    const std::vector<RoutedEvent> events = send_line(session, row.line);
    // Compared as hex so a failing row shows which byte differs.
    EXPECT_EQ(hex(session.outgoing), hex(row.wire));
    EXPECT_EQ(describe(events), row.events);
    EXPECT_TRUE(session.current_line.empty());
    // Echo and break events from send_line go to the main sink, never to a comm channel.
    for (const RoutedEvent& routed : events) {
      EXPECT_EQ(routed.sink, EventSink::Main);
      EXPECT_FALSE(routed.channel.has_value());
    }
  }
}

TEST(LoginInput, SendLineReleasesHeldLineFirst) {
  Session session = new_session({});
  // A main line that may repeat a remembered comm line is held.
  session.comm.remember("Ana: oi");
  std::vector<SessionEvent> main;
  main.emplace_back(TextEvent{"Ana: oi", {}});
  // An empty result means the line was held back rather than passed on to main output.
  ASSERT_TRUE(session.comm.dedupe_main_lines(std::move(main)).empty());
  ASSERT_EQ(session.comm.line_hold_state(), LineHoldState::Holding);
  // Order matters: the released held text comes before the echo of the new line.
  EXPECT_EQ(describe(send_line(session, "n")), "text:Ana: oi | echo:n");
  EXPECT_TRUE(session.comm.held_events().empty());
  EXPECT_TRUE(session.comm.held_text().empty());
  EXPECT_EQ(session.comm.line_hold_state(), LineHoldState::Undecided);
}

// Checks update_input_mask alone: the mask turns on when the current line matches the password
// prompt pattern or the server has agreed to echo, and turns off when neither holds. An event is
// emitted only when the mask state changes, so an already-masked row that stays masked expects
// none.
TEST(LoginInput, InputMaskFollowsPromptAndEcho) {
  struct Case {
    const char* name;
    std::string current_line;
    bool server_echo;
    std::optional<std::string> pattern;
    bool was_masked;
    const char* events;
  };
  // The built-in pattern; rows with nullopt have no pattern, and a pattern that does not compile
  // masks nothing instead of failing.
  const std::optional<std::string> standard = std::string(default_password_prompt);
  const std::vector<Case> cases = {
      {"Portuguese prompt", "Senha: ", false, standard, false, "masked:1"},
      {"English prompt, no space", "Password:", false, standard, false, "masked:1"},
      {"any letter case and spaces around the colon", "Your PASSWORD  :  ", false, standard, false,
       "masked:1"},
      {"no-break space after the colon", "senha:\u00a0", false, standard, false, "masked:1"},
      {"text after the prompt", "Senha: x", false, standard, false, ""},
      {"the word without a colon", "the password is", false, standard, false, ""},
      {"server echo masks whatever the line", "hello", true, standard, false, "masked:1"},
      {"server echo without a pattern", "", true, std::nullopt, false, "masked:1"},
      {"no pattern: the prompt alone does not mask", "Senha:", false, std::nullopt, false, ""},
      {"pattern that does not compile", "Senha:", false, "(senha", false, ""},
      {"still masked: no event", "Senha:", false, standard, true, ""},
      {"unmasked when the prompt line is gone", "", false, standard, true, "masked:0"},
      {"own pattern", "PIN>", false, "PIN>$", false, "masked:1"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SessionConfig config;
    config.password_prompt = row.pattern;
    Session session = new_session(config);
    session.current_line = row.current_line;
    // Option 1 is what the rows call server echo; once agreed, the mask goes on whatever the line
    // text is.
    if (row.server_echo) agree_to_server_option(session, 1);
    session.input_masked = row.was_masked;
    std::vector<SessionEvent> events;
    update_input_mask(session, events);
    EXPECT_EQ(describe(events), row.events);
    // The mask flips exactly when an event was expected: was_masked false with "masked:1" gives
    // true, was_masked true with "" stays true, was_masked true with "masked:0" gives false.
    EXPECT_EQ(session.input_masked, row.was_masked != !std::string_view(row.events).empty());
  }
}

// Drives the mask through real bytes: IAC WILL 1 masks at once, IAC WONT 1 ends server echo but
// "Senha: " in the same read keeps the mask on, and only the next line "> ", which matches no
// prompt, unmasks. Events of all three reads pile up in one vector in arrival order.
TEST(LoginInput, ServerEchoMasksThroughTheStream) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  session_feed(session, bytes({IAC, WILL, 1}), events);
  update_input_mask(session, events);
  session_feed(session, bytes({IAC, WONT, 1, "Senha: "}), events);
  update_input_mask(session, events);
  session_feed(session, bytes({"\r\n> "}), events);
  update_input_mask(session, events);
  EXPECT_EQ(describe(events), "masked:1 | text:Senha:  | break | text:>  | masked:0");
}

// Feeds chunks as the connection task does and collects what automatic login typed.
struct LoginRun {
  // Fresh session with default config; credentials are set only when given.
  Session session;
  // Every event the login steps returned, kept so tests can check the password was never echoed.
  std::vector<RoutedEvent> sent;

  explicit LoginRun(std::optional<LoginCredentials> login) : session(new_session({})) {
    if (login) set_login(session, *login);
  }
  // Mirrors one network read: feed, then update the mask before the login step, so a password
  // prompt is already masked when auto_login_step looks at it.
  void read(const Bytes& chunk) {
    std::vector<SessionEvent> events;
    session_feed(session, chunk, events);
    update_input_mask(session, events);
    // True when the read produced any text event, whether or not that text is a prompt; a read of
    // negotiation bytes alone passes false.
    const bool prompt = std::ranges::any_of(
        events, [](const SessionEvent& e) { return std::holds_alternative<TextEvent>(e); });
    for (RoutedEvent& routed : auto_login_step(session, prompt)) sent.push_back(std::move(routed));
  }
  // The server sends nothing more for a while.
  void quiet() {
    for (RoutedEvent& routed : auto_login_at_quiet(session)) sent.push_back(std::move(routed));
  }
  // The bytes typed so far, without the telnet replies, then emptied.
  std::string typed() {
    std::string text;
    const Bytes& out = session.outgoing;
    // Skips telnet commands: a subnegotiation from IAC SB through IAC SE is dropped whole, and any
    // other IAC skips itself and the two bytes after it, as for IAC WILL x.
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] != IAC) {
        text += static_cast<char>(out[i]);
      } else if (i + 1 < out.size() && out[i + 1] == SB) {
        while (i + 1 < out.size() && !(out[i] == IAC && out[i + 1] == SE)) ++i;
        ++i;
      } else {
        i += 2;
      }
    }
    // Clearing makes each call return only what was typed since the previous call.
    session.outgoing.clear();
    return text;
  }
};

// Feeds one fixed dialogue of GA, a name prompt, a password prompt and a greeting, calling quiet
// after every read, and checks the whole outgoing stream. An empty name stops the login entirely,
// an empty password still sends CR LF, and a missing password sends only the name.
TEST(LoginInput, AutoLoginSendsNameThenPassword) {
  struct Case {
    const char* name;
    std::optional<LoginCredentials> login;
    Bytes wire;
  };
  // The server asks for the name, then for the password; the client answers each prompt once.
  const std::vector<Case> cases = {
      {"name and password", LoginCredentials{"ana", "pw"}, bytes({"ana\r\npw\r\n"})},
      {"no login", std::nullopt, {}},
      {"empty name sends nothing, password included", LoginCredentials{"", "pw"}, {}},
      {"empty password is an empty line", LoginCredentials{"ana", ""}, bytes({"ana\r\n\r\n"})},
      {"no password: only the name", LoginCredentials{"ana", std::nullopt}, bytes({"ana\r\n"})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LoginRun run(row.login);
    for (const Bytes& chunk :
         {bytes({IAC, GA}), bytes({"Bem-vindo! Nome: "}), bytes({"\r\nSenha: "}), bytes({"\r\nOla.\r\n"})}) {
      run.read(chunk);
      // Quiet after every read lets prompts that no GA ends still be answered.
      run.quiet();
    }
    // Compared whole, since nothing in this test clears outgoing.
    EXPECT_EQ(hex(run.session.outgoing), hex(row.wire));
    // The password goes out while the input is masked, so it is never echoed.
    for (const RoutedEvent& routed : run.sent) EXPECT_NE(describe(routed.event), "echo:pw");
  }
}

// What real servers send before and between their prompts. Each step is one read, what the
// client typed right after it, and what it typed once the server then stayed quiet (none when
// more bytes came first): lines go only where the server waits, each exactly once, and the
// password only at a later prompt while input is masked. A line that GA or EOR ends is a prompt
// at once; any other unfinished line only once it has stood quiet.
TEST(LoginInput, AutoLoginTypesOnlyAtPrompts) {
  // The EOR command byte and the option number that negotiates it; the row for prompts that EOR
  // ends uses both.
  constexpr std::uint8_t EOR = 239;
  constexpr std::uint8_t EOR_OPTION = 25;
  struct Step {
    Bytes chunk;
    std::string typed;
    // nullopt, spelled more below, means more bytes came before any quiet, so no quiet step is
    // taken; an empty string means quiet was tried and typed nothing.
    std::optional<std::string> typed_at_quiet;
  };
  const std::nullopt_t more = std::nullopt;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"client detection first, then the prompts",
       {{bytes({"Attempting to Detect Client, Please Wait...\r\n", IAC, DO, 24}), "", ""},
        {bytes({IAC, SB, 24, 1, IAC, SE}), "", ""},
        {bytes({"By what name do you wish to be known? "}), "", "bob\r\n"},
        {bytes({IAC, WILL, 1, "Password: "}), "", "s3cret\r\n"},
        {bytes({IAC, WONT, 1, "\r\nWelcome.\r\n"}), "", ""}}},
      {"a protocol header line before the prompt",
       {{bytes({"#$#mcp version: 2.1 to: 2.1\r\n"}), "", ""},
        {bytes({"Name: "}), "", "bob\r\n"},
        {bytes({"Password: "}), "", "s3cret\r\n"}}},
      {"echo offered before any text, a read without text after the name",
       {{bytes({IAC, WILL, 1, IAC, DO, 24}), "", ""},
        {bytes({"\r\nDebian GNU/Linux 12\r\n\r\nhost login: "}), "", "bob\r\n"},
        {bytes({"bob\r\n"}), "", ""},
        {bytes({IAC, NOP}), "", ""},
        {bytes({"Password: "}), "", "s3cret\r\n"},
        {bytes({"\r\n$ "}), "", ""}}},
      {"Portuguese prompts split over reads",
       {{bytes({"Bem-vindo ao Quorath!\r\n"}), "", ""},
        {bytes({"Qual \xe9 o seu nome? "}), "", "bob\r\n"},
        {bytes({"\r\nSen"}), "", more},
        {bytes({"ha: "}), "", "s3cret\r\n"}}},
      {"line endings LF CR",
       {{bytes({"Welcome\n\r"}), "", ""},
        {bytes({"Login: "}), "", "bob\r\n"},
        {bytes({"\n\rPassword: "}), "", "s3cret\r\n"}}},
      {"a server that never prompts",
       {{bytes({"Welcome\r\n"}), "", ""},
        {bytes({IAC, WILL, 1, "No logins here.\r\n"}), "", ""},
        {bytes({IAC, GA}), "", ""}}},
      {"white space after a line is no prompt",
       {{bytes({"Welcome\r\n  "}), "", ""}, {bytes({"Name: "}), "", "bob\r\n"}}},
      {"prompts that GA ends are answered at once",
       {{bytes({"Name: ", IAC, GA}), "bob\r\n", ""},
        {bytes({IAC, WILL, 1, "Password: ", IAC, GA}), "s3cret\r\n", ""}}},
      {"prompts that EOR ends are answered at once",
       {{bytes({IAC, WILL, EOR_OPTION, "Name: ", IAC, EOR}), "bob\r\n", ""},
        {bytes({"Senha: ", IAC, EOR}), "s3cret\r\n", ""}}},
      {"a banner in small reads, cut mid-line and mid-word",
       {{bytes({"Welcome to the lands of Quo"}), "", more},
        {bytes({"rath, where"}), "", more},
        {bytes({" legends are born.\r\nBy what na"}), "", more},
        {bytes({"me are you known? "}), "", "bob\r\n"}}},
      {"a password prompt cut after the echo went on",
       {{bytes({"Name: ", IAC, GA}), "bob\r\n", ""},
        {bytes({IAC, WILL, 1, "Pass"}), "", more},
        {bytes({"word: "}), "", "s3cret\r\n"}}},
      {"negotiation alone after a prompt keeps it waiting",
       {{bytes({"Name: "}), "", more}, {bytes({IAC, DO, 24}), "", "bob\r\n"}}},
      {"a line that GA ended, then more text in the same read",
       {{bytes({"News: all is well", IAC, GA, "\r\nName: "}), "", "bob\r\n"}}},
      {"text after GA is no prompt until it ends the same way",
       {{bytes({"Name: ", IAC, GA, "Welc"}), "", more}, {bytes({"ome! Name: ", IAC, GA}), "bob\r\n", ""}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Same credentials in every row, so the expected typed text is only ever "bob\r\n" or
    // "s3cret\r\n".
    LoginRun run(LoginCredentials{"bob", "s3cret"});
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = row.steps[i];
      run.read(step.chunk);
      EXPECT_EQ(run.typed(), step.typed);
      if (!step.typed_at_quiet) continue;
      // The session asks to be timed exactly when the quiet would type something.
      EXPECT_EQ(login_waits_for_quiet(run.session), !step.typed_at_quiet->empty());
      run.quiet();
      EXPECT_EQ(run.typed(), *step.typed_at_quiet);
      // Once the quiet step has run, the session no longer asks to be timed.
      EXPECT_FALSE(login_waits_for_quiet(run.session));
    }
    // The password must never show up as an echo, since it goes out only while input is masked.
    for (const RoutedEvent& routed : run.sent) EXPECT_NE(describe(routed.event), "echo:s3cret");
  }
}

// A line typed by the user while a login line waits for quiet ends the prompt line: nothing is
// typed for it any more.
TEST(LoginInput, TypedLineEndsTheWaitingPrompt) {
  Session session = new_session({});
  set_login(session, LoginCredentials{"ana", "pw"});
  std::vector<SessionEvent> events;
  session_feed(session, bytes({"Nome: "}), events);
  // True says text arrived, but a line that no GA ends only counts as a prompt once it has stood
  // quiet.
  EXPECT_TRUE(auto_login_step(session, true).empty());
  EXPECT_TRUE(login_waits_for_quiet(session));
  (void)send_line(session, "look");
  // Drops the user's own "look" bytes so the check below sees only what quiet types.
  session.outgoing.clear();
  EXPECT_TRUE(auto_login_at_quiet(session).empty());
  EXPECT_TRUE(session.outgoing.empty());
  EXPECT_FALSE(session.auto_login.name_sent());
}

// Sets current_line and line_marked_prompt by hand to show each credential is typed at most once:
// a repeated name prompt gets nothing, and a repeated password prompt gets nothing even at quiet.
TEST(LoginInput, AutoLoginSendsEachLineOnce) {
  Session session = new_session({});
  set_login(session, LoginCredentials{"ana", "pw"});
  auto prompt_line = [&session](const char* text) {
    session.current_line = text;
    session.line_marked_prompt = true;
  };
  prompt_line("Nome: ");
  // Told no text arrived, the step types nothing even though the line is marked a prompt.
  EXPECT_TRUE(auto_login_step(session, false).empty());
  EXPECT_EQ(describe(auto_login_step(session, true)), "echo:ana");
  prompt_line("Nome: ");
  EXPECT_TRUE(auto_login_step(session, true).empty());
  prompt_line("Senha: ");
  session.input_masked = true;
  // The password goes out here although the call passes false; the break replaces the echo and the
  // mask lifts with the sent line.
  EXPECT_EQ(describe(auto_login_step(session, false)), "break | masked:0");
  prompt_line("Senha: ");
  session.input_masked = true;
  EXPECT_TRUE(auto_login_step(session, true).empty());
  EXPECT_TRUE(auto_login_at_quiet(session).empty());
  // Exactly one name line and one password line reached the wire.
  EXPECT_EQ(hex(session.outgoing), hex(bytes({"ana\r\npw\r\n"})));
}

// escape_iac doubles each 0xFF byte regardless of its neighbours, so two adjacent 0xFF become
// four; empty input gives empty output.
TEST(LoginInput, EscapeIacDoublesEveryFF) {
  EXPECT_EQ(hex(escape_iac(bytes({0xFF, "a", 0xFF, 0xFF}))),
            hex(bytes({0xFF, 0xFF, "a", 0xFF, 0xFF, 0xFF, 0xFF})));
  EXPECT_TRUE(escape_iac({}).empty());
}

// widen_white_space_classes turns \s, outside or inside a bracket class, into \t-\r plus \x{85}
// and \p{Z}, so Unicode spaces such as the no-break space count; \S becomes the negated class.
// Escaped backslashes, [^\S], \d and \w stay as they are, and a leading ] stays literal inside a
// class.
TEST(LoginPromptPattern, WhiteSpaceClassesFollowUnicode) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(a\sb)", R"(a[\t-\r\x{85}\p{Z}]b)"},
      {R"([\s:])", R"([\t-\r\x{85}\p{Z}:])"},
      {R"(\S+)", R"([^\t-\r\x{85}\p{Z}]+)"},
      {R"([^\S])", R"([^\S])"},
      {R"(\\s)", R"(\\s)"},
      {R"([]\s])", R"([]\t-\r\x{85}\p{Z}])"},
      {R"([[:alpha:]\s]x)", R"([[:alpha:]\t-\r\x{85}\p{Z}]x)"},
      {R"(\d\w$)", R"(\d\w$)"},
  };
  for (const auto& [pattern, widened] : cases)
    EXPECT_EQ(widen_white_space_classes(pattern), widened) << pattern;
}

// matches_anywhere finds the default pattern inside longer text, but a match followed by more
// words does not count, and empty text never matches. compile returns nullopt instead of throwing
// for an unbalanced parenthesis or a reversed repeat count.
TEST(LoginPromptPattern, MatchesAnywhereAndFailsQuietly) {
  const auto pattern = PromptPattern::compile(default_password_prompt);
  ASSERT_TRUE(pattern.has_value());
  EXPECT_TRUE(pattern->matches_anywhere("Digite sua senha:"));
  EXPECT_TRUE(pattern->matches_anywhere("SeNhA :\t"));
  EXPECT_FALSE(pattern->matches_anywhere("senha: e depois"));
  EXPECT_FALSE(pattern->matches_anywhere(""));
  EXPECT_FALSE(PromptPattern::compile("(?i)(senha").has_value());
  EXPECT_FALSE(PromptPattern::compile("a{2,1}").has_value());
}

} // namespace
} // namespace quorath
