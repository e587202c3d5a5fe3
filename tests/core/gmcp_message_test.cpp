/*
 * Drives GMCP messages straight into handle_gmcp_message and the comm routing of a session that
 * has agreed to option 201. It checks the events (turned into text), the outgoing bytes, and the
 * names the session keeps from Room.Chars, Char.Status and Quorath.Who.List. Those kept names feed
 * the rule that marks a say from a non-player with npc and keeps it out of the comm events. The
 * Unicode helpers used on names are checked at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gmcp.hpp"
#include "core/session.hpp"
#include "core/unicode_text.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

// The agreement is needed first: without it send_gmcp writes nothing, as the first test shows.
Session gmcp_session() {
  Session session = new_session({});
  agree_to_server_option(session, 201);
  return session;
}

// Takes the message as it comes after IAC SB 201, without telnet framing, and returns the
// description of the events, so each test compares one string.
std::string handle(Session& session, std::string_view message) {
  std::vector<SessionEvent> events;
  handle_gmcp_message(
      session, std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()), events);
  return describe(events);
}

TEST(GmcpMessage, SendOnlyWhileGmcpIsOn) {
  Session session = new_session({});
  // Before agreement both sends leave outgoing empty, and nothing is held back for later: after
  // agreement only the new message appears.
  send_gmcp(session, "Core.Ping", JsonValue::object());
  send_gmcp_hello(session);
  EXPECT_TRUE(session.outgoing.empty());

  agree_to_server_option(session, 201);
  // The body is written with its keys sorted, a before z, and é kept as raw UTF-8, between IAC SB
  // 201 and IAC SE.
  send_gmcp(session, "Char.Login", JsonValue::parse(R"({"z":1,"a":[true,null,"\u00e9"]})"));
  EXPECT_EQ(hex(session.outgoing),
            hex(bytes({IAC, SB, 201, "Char.Login {\"a\":[true,null,\"\u00e9\"],\"z\":1}", IAC, SE})));
  session.outgoing.clear();
  send_gmcp_hello(session);
  EXPECT_EQ(hex(session.outgoing), hex(gmcp_hello_bytes()));
}

TEST(GmcpMessage, PackageAndBodyAreReadLeniently) {
  struct Case {
    const char* name;
    std::string message;
    const char* event;
  };
  // The package runs up to the first space. A missing, empty or non-JSON body, or one with more
  // text after it, gives data null. Raw control characters inside strings are escaped, and invalid
  // UTF-8 becomes U+FFFD, before the body is read.
  const std::vector<Case> cases = {
      {"package and object", R"(Char.Vitals {"hp":10,"mp":3})", R"(gmcp:Char.Vitals {"hp":10,"mp":3})"},
      {"no space: data null", "Core.Goodbye", "gmcp:Core.Goodbye null"},
      {"split at the first space only", "A.B  [1, 2] ", "gmcp:A.B [1,2]"},
      {"Unicode white space around the body", "A.B \u00a0\u3000\"x\"\u2028", R"(gmcp:A.B "x")"},
      {"raw line feed in a string is repaired", "A.B {\"msg\":\"one\ntwo\"}",
       R"(gmcp:A.B {"msg":"one\ntwo"})"},
      {"raw tab after an escaped quote is repaired", "A.B [\"a\\\"\tb\"]", R"(gmcp:A.B ["a\"\tb"])"},
      {"not JSON at all", "A.B hello there", "gmcp:A.B null"},
      {"trailing garbage", "A.B {} x", "gmcp:A.B null"},
      {"empty body", "A.B ", "gmcp:A.B null"},
      {"invalid UTF-8 becomes U+FFFD", "A.B \"\xC3(\xFF\"", "gmcp:A.B \"\xEF\xBF\xBD(\xEF\xBF\xBD\""},
      {"empty message", "", "gmcp: null"},
      {"nesting beyond 128 levels is refused", "A.B " + std::string(129, '[') + std::string(129, ']'),
       "gmcp:A.B null"},
      {"nesting of 128 levels is read", "A.B " + std::string(128, '[') + std::string(128, ']'), nullptr},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = gmcp_session();
    const std::string event = handle(session, row.message);
    // A null expected event means only that the 128-level text must not be refused; its full
    // description is not spelled out.
    if (row.event) {
      EXPECT_EQ(event, row.event);
    } else {
      EXPECT_NE(event, "gmcp:A.B null");
    }
    // Reading a message never answers the server.
    EXPECT_TRUE(session.outgoing.empty());
  }
}

TEST(GmcpMessage, RoomCharsStatusAndWhoListKeepNames) {
  Session session = gmcp_session();
  // Only objects with type mob or player and a string name are kept. Names are lower-cased with
  // Unicode rules, and everything else in the array, such as "odd" or the npc entry, is skipped.
  const std::string room =
      R"([{"type":"mob","name":"Rato"},{"type":"player","name":"ANA"},{"type":"mob"},{"name":"X"},)"
      R"({"type":"mob","name":"\u00c2NGELA"},"odd",{"type":"npc","name":"Y"}])";
  // The package name matches in any letter case.
  handle(session, "ROOM.CHARS " + room);
  EXPECT_EQ(session.gmcp.mob_names(), (std::vector<std::string>{"rato", "\u00e2ngela"}));
  EXPECT_EQ(session.gmcp.player_names(), (std::vector<std::string>{"ana"}));
  // A body that is not an array still clears both lists.
  EXPECT_EQ(handle(session, "room.chars {}"), "gmcp:room.chars {}");
  EXPECT_TRUE(session.gmcp.mob_names().empty());
  EXPECT_TRUE(session.gmcp.player_names().empty());

  handle(session, R"(Char.Status {"name":"Joana","hp":1})");
  EXPECT_EQ(session.gmcp.own_name(), "joana");
  // A name that is not a string leaves the own name as it was.
  handle(session, R"(Char.Status {"name":5})");
  EXPECT_EQ(session.gmcp.own_name(), "joana");

  // The who list is absent until a Quorath.Who.List arrives, which differs from an empty list.
  // Entries without a string name are dropped, and a players value that is not an array gives an
  // empty list.
  EXPECT_FALSE(session.gmcp.who_list().has_value());
  handle(session,
         R"(Quorath.Who.List {"players":[{"name":"Bruno"},{"title":"x"},"Ana",{"name":"\u00c9der"}]})");
  EXPECT_EQ(session.gmcp.who_list(), (std::vector<std::string>{"bruno", "\u00e9der"}));
  handle(session, R"(Quorath.Who.List {"players":{}})");
  EXPECT_EQ(session.gmcp.who_list(), std::vector<std::string>{});
}

TEST(GmcpMessage, ChannelMessagesBecomeCommLines) {
  Session session = gmcp_session();
  // With comm_in_main false, channel lines become comm events and are also remembered among the
  // recent comm lines.
  session.config.comm_in_main = false;
  const std::string event =
      handle(session,
             R"(Comm.Channel {"chan":"ooc","player":"Ana","msg":"\u001b[32mol\u00e1\u001b[0m todos\u0007"})");
  // The gmcp event keeps the data as received.
  EXPECT_EQ(event, R"(gmcp:Comm.Channel {"chan":"ooc","msg":"\u001b[32mol)"
                   "\u00e1"
                   R"(\u001b[0m todos\u0007","player":"Ana"})");
  // The SGR codes in msg become colour runs: 32 gives fg 00C000, and 0 gives C0C0C0 on 000000. The
  // BEL is dropped, and the line ends with one break.
  EXPECT_EQ(
      describe(session.comm_events),
      "comm[ooc] text[fg=00C000]:ol\u00e1 | comm[ooc] text[fg=C0C0C0,bg=000000]: todos | comm[ooc] break");
  ASSERT_EQ(session.comm.recent_comm_lines().size(), 1u);
  // The remembered line keeps only the plain text, without its colour codes.
  EXPECT_EQ(session.comm.recent_comm_lines().front(), (RecentCommLine{"ol\u00e1 todos", 0}));
}

TEST(GmcpMessage, RouteCommLineNeedsText) {
  struct Case {
    const char* name;
    const char* message;
    bool comm_in_main;
    const char* comm;
    std::size_t remembered;
  };
  // route_comm_line takes the data tree itself and needs an object whose text member is a string.
  // A null channel gives events with no channel name, and CR LF splits the text into two lines,
  // each ending with a break.
  const std::vector<Case> cases = {
      {"text missing", R"({"channel":"ooc"})", false, "", 0},
      {"text not a text", R"({"channel":"ooc","text":5})", false, "", 0},
      {"not an object", R"("hello")", false, "", 0},
      {"no channel name", R"({"channel":null,"text":"oi\r\nmundo"})", false,
       "comm text:oi | comm break | comm text:mundo | comm break", 1},
      {"comm in main: nothing remembered", R"({"channel":"ooc","text":"oi"})", true,
       "comm[ooc] text:oi | comm[ooc] break", 0},
      {"empty text still ends a line", R"({"channel":"ooc","text":""})", false, "comm[ooc] break", 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = gmcp_session();
    session.config.comm_in_main = row.comm_in_main;
    route_comm_line(session, JsonValue::parse(row.message));
    EXPECT_EQ(describe(session.comm_events), row.comm);
    EXPECT_EQ(session.comm.recent_comm_lines().size(), row.remembered);
  }
}

TEST(GmcpMessage, SayFromNonPlayersStaysInTheMainWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> mobs;
    std::vector<std::string> players;
    std::string own;
    std::optional<std::vector<std::string>> who;
    std::string channel;
    JsonValue talker;
    bool non_player;
  };
  using Names = std::vector<std::string>;
  // non_player expects npc set to true and no comm events, and only the exact channel "say" is
  // judged. Colour codes are removed, with && as one ampersand and a trailing & kept. A mob of
  // that name, or a lower-case first letter, marks a non-player before any player check. A
  // capitalised name is a player unless a non-empty who list lacks it. The own name and the room's
  // players count as players, and a missing talker matches an empty own name.
  const std::vector<Case> cases = {
      {"colour codes removed, mob in the room", {"guarda"}, {}, "", std::nullopt, "say", "&RGuarda&n", true},
      {"lower-case first letter", {}, {}, "", std::nullopt, "say", "rato", true},
      {"lower-case accented first letter", {}, {}, "", std::nullopt, "say", "\u00e9brio", true},
      {"first letter after digits and marks", {}, {}, "", std::nullopt, "say", "1 - a", true},
      {"someone unseen", {}, {}, "", Names{}, "say", "Um Algu\u00e9m", false},
      {"someone unseen, but a mob of that name",
       {"algu\u00e9m"},
       {},
       "",
       std::nullopt,
       "say",
       "algu\u00e9m",
       true},
      {"capitalised, who list unknown", {}, {}, "", std::nullopt, "say", "Bruno", false},
      {"capitalised, not online", {}, {}, "", Names{"ana"}, "say", "Bruno", true},
      {"capitalised, online", {}, {}, "", Names{"bruno"}, "say", "Bruno", false},
      {"the user's own character", {}, {}, "joana", Names{}, "say", " Joana ", false},
      {"a player in the room, lower-case", {}, {"ana"}, "", Names{}, "say", "ana", false},
      {"mob rule comes before the player list", {"ana"}, {"ana"}, "ana", Names{"ana"}, "say", "Ana", true},
      {"doubled ampersand is one", {}, {}, "", std::nullopt, "say", "&&ana", true},
      {"trailing ampersand stays", {}, {}, "", Names{"bruno&"}, "say", "Bruno&", false},
      {"colour code before a non-ASCII letter", {}, {}, "", std::nullopt, "say", "&\u00c9ana", true},
      {"talker missing, not online", {}, {}, "joana", Names{"x"}, "say", nullptr, true},
      {"talker missing equals an unknown own name", {}, {}, "", Names{"x"}, "say", nullptr, false},
      {"other channel", {"guarda"}, {}, "", std::nullopt, "ooc", "guarda", false},
      {"channel name is exact", {"guarda"}, {}, "", std::nullopt, "Say", "guarda", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = gmcp_session();
    // What the session knows of the room, the character and the players online, told by GMCP.
    JsonValue room = JsonValue::array();
    for (const std::string& name : row.mobs) room.push_back({{"type", "mob"}, {"name", name}});
    for (const std::string& name : row.players) room.push_back({{"type", "player"}, {"name", name}});
    handle(session, "Room.Chars " + room.dump());
    if (!row.own.empty()) handle(session, "Char.Status " + JsonValue{{"name", row.own}}.dump());
    if (row.who) {
      JsonValue players = JsonValue::array();
      for (const std::string& name : *row.who) players.push_back({{"name", name}});
      handle(session, "Quorath.Who.List " + JsonValue{{"players", players}}.dump());
    }
    // These asserts confirm the setup was read as meant, so a failure further down points at the
    // npc rule and not at the setup.
    ASSERT_EQ(session.gmcp.mob_names(), row.mobs);
    ASSERT_EQ(session.gmcp.player_names(), row.players);
    ASSERT_EQ(session.gmcp.own_name(), row.own);
    ASSERT_EQ(session.gmcp.who_list(), row.who);
    // npc is sent as false, so an expected true can only come from the session writing over the
    // server's value.
    JsonValue data = {{"channel", row.channel}, {"text", "Alto!"}, {"npc", false}};
    // A null talker in the row means the member is left out altogether, not sent as null.
    if (!row.talker.is_null()) data["talker"] = row.talker;
    std::vector<SessionEvent> events;
    const std::string message = "Comm.Channel.Text " + data.dump();
    handle_gmcp_message(
        session, std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()), events);
    ASSERT_EQ(events.size(), 1u);
    const auto& gmcp = std::get<GmcpEvent>(events[0]);
    EXPECT_EQ(gmcp_data(gmcp)["npc"], row.non_player);
    // A say marked npc yields no comm events, and one that is not marked yields some.
    EXPECT_EQ(session.comm_events.empty(), row.non_player);
  }
}

TEST(GmcpMessage, UnicodeTextHelpers) {
  // İ lower-cases to i plus a combining dot, and a word-final Σ becomes ς, so the mapping depends
  // on context and not only on each code point.
  EXPECT_EQ(to_lower_unicode("\u00c2NGELA \u0130 \u03a3\u039f\u03a3"),
            "\u00e2ngela i\u0307 \u03c3\u03bf\u03c2");
  // Trimming removes Unicode spaces such as em space and NBSP only at the ends, keeping the inner
  // space.
  EXPECT_EQ(trim_unicode_white_space("\u2003 a b\u00a0\n"), "a b");
  EXPECT_EQ(trim_unicode_white_space(" \u00a0 "), "");
  // Counts code points, not bytes: the four characters here take ten bytes.
  EXPECT_EQ(count_scalar_values("a\u00e9\u20ac\U0001F600"), 4u);
  // A UTF-8 sequence cut short at the end decodes to a single U+FFFD.
  EXPECT_EQ(decode_utf8_lossy(bytes({"a", 0xE2, 0x82})), "a\uFFFD");
}

} // namespace
} // namespace quorath
