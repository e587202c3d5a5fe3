/*
 * Tests how comm lines remembered from GMCP are removed from main text. It checks
 * lossy_prefix_eq's loose matching first, then dedupe_main_lines over short event lists from
 * events_of, on sessions primed by remembering(). Main text is held while it may still be a copy
 * and released unchanged once it stops matching. When a whole line matches, the text is dropped
 * together with its break. The tests check the hold state, the held text and the remembered lines
 * with their ages, also across reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/comm_dedupe.hpp"
#include "core/session.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

TEST(DedupeCommLines, LossyPrefixComparison) {
  struct Case {
    const char* pattern;
    const char* text;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"", "", true},
      {"", "anything", true},
      {"Ana: oi", "Ana: oi", true},
      {"Ana", "Ana: oi", true},
      {"Ana: oi!", "Ana: oi", false},
      {"ana", "Ana", false},
      {"voce", "voc\u00ea", true},
      {"VOC\u00c9", "VOCE", true},
      {"voc\u00ea", "voce", true},
      {"voc?", "voc\u00ea", true},
      {"voc\uFFFD", "voc\u00ea", true},
      {"voc?", "voce", false},
      {"voc?", "voc?", true},
      {"voc\u00ea", "voc?", false},
      {"\u00e6", "a", false},
      {"\u00df", "s", false},
      {"\u00ff", "y", false},
      {"??", "\u20ac\U0001F600", true},
      {"a\u00e7\u00e3o", "acao", true},
      {"\u00d1", "N", true},
      {"\u00f1", "N", false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(lossy_prefix_eq(row.pattern, row.text), row.equal) << row.pattern << " / " << row.text;
  }
}

// One read of main events, described after de-duplication.
std::string dedupe(Session& session, std::vector<SessionEvent> events) {
  // Passes one read's events through the session's comm de-duplicator and describes what survives,
  // joined by ' | '.
  return describe(session.comm.dedupe_main_lines(std::move(events)));
}

// Main events written short: "\n" a break, "\f" a clear screen, "<masked>" and "<gmcp>" those
// events, anything else a text event. (Built one by one: GCC 12 misjudges variant lists.)
std::vector<SessionEvent> events_of(const std::vector<std::string>& items) {
  std::vector<SessionEvent> events;
  for (const std::string& item : items) {
    if (item == "\n") {
      events.emplace_back(BreakEvent{});
    } else if (item == "\f") {
      events.emplace_back(ClearScreenEvent{});
    } else if (item == "<masked>") {
      events.emplace_back(InputMaskedEvent{true});
    } else if (item == "<gmcp>") {
      events.emplace_back(GmcpEvent{"A", nullptr});
    } else {
      events.emplace_back(TextEvent{item, {}});
    }
  }
  return events;
}

// A fresh default session with comm_in_main off, remembering the lines oldest first in the given
// order.
Session remembering(std::vector<std::string> lines) {
  Session session = new_session({});
  session.config.comm_in_main = false;
  for (auto& line : lines) session.comm.remember(std::move(line));
  return session;
}

TEST(DedupeCommLines, LinesAreDroppedOrShown) {
  struct Case {
    const char* name;
    std::vector<std::string> remembered;
    std::vector<std::string> events;
    const char* shown;
    std::size_t left;
  };
  // `shown` is what gets through and `left` how many remembered lines remain. A match consumes one
  // line, the older of two equal ones. Text that runs on, stops short or differs leaves the line,
  // and a bare break consumes nothing.
  const std::vector<Case> cases = {
      {"nothing remembered: all passes", {}, {"a", "\n", "b"}, "text:a | break | text:b", 0},
      {"copy of a remembered line is dropped with its break",
       {"Ana: oi"},
       {"Ana: ", "oi", "\n", "next"},
       "text:next",
       0},
      {"accent dropped by the server", {"Ana: voc\u00ea"}, {"Ana: voce", "\n"}, "", 0},
      {"accent replaced by ?", {"Ana: voc\u00ea"}, {"Ana: voc?", "\n"}, "", 0},
      {"another letter in its place", {"Ana: voc\u00ea"}, {"Ana: vocx", "\n"}, "text:Ana: vocx | break", 1},
      {"main text runs on beyond the line",
       {"Ana: oi"},
       {"Ana: ", "oi", " e mais", "\n"},
       "text:Ana:  | text:oi | text: e mais | break",
       1},
      {"main text stops short", {"Ana: oi"}, {"Ana: o", "\n"}, "text:Ana: o | break", 1},
      {"two equal lines: only the older goes", {"x", "x"}, {"x", "\n"}, "", 1},
      {"other events go out while text is held",
       {"Ana: oi"},
       {"Ana: ", "<masked>", "<gmcp>", "oi", "\n"},
       "masked:1 | gmcp:A null",
       0},
      {"clear screen releases held text first",
       {"Ana: oi"},
       {"Ana", "\f", "Ana: oi", "\n"},
       "text:Ana | clearScreen",
       0},
      {"break without text while remembering", {"x"}, {"\n"}, "break", 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = remembering(row.remembered);
    EXPECT_EQ(dedupe(session, events_of(row.events)), row.shown);
    EXPECT_EQ(session.comm.recent_comm_lines().size(), row.left);
  }
}

TEST(DedupeCommLines, HeldTextWaitsForTheNextRead) {
  Session session = remembering({"Ana: oi"});
  EXPECT_EQ(dedupe(session, events_of({"Ana:"})), "");
  EXPECT_EQ(session.comm.line_hold_state(), LineHoldState::Holding);
  EXPECT_EQ(session.comm.held_text(), "Ana:");
  // The second read completes 'Ana: oi' and its break, so the held text is dropped rather than
  // released and the hold resets for the next line.
  EXPECT_EQ(dedupe(session, events_of({" oi", "\n"})), "");
  EXPECT_TRUE(session.comm.held_events().empty());
  EXPECT_EQ(session.comm.line_hold_state(), LineHoldState::Undecided);
}

TEST(DedupeCommLines, PassThroughLastsUntilTheLineEnds) {
  Session session = remembering({"Ana: oi"});
  // 'Bruno' cannot begin any remembered line, so the rest of that line passes unchecked even where
  // 'Ana: oi' follows. Only after the break is the next 'Ana: oi' compared and dropped.
  EXPECT_EQ(dedupe(session, events_of({"Bruno", "Ana: oi"})), "text:Bruno | text:Ana: oi");
  EXPECT_EQ(session.comm.line_hold_state(), LineHoldState::PassThrough);
  EXPECT_EQ(dedupe(session, events_of({"\n", "Ana: oi", "\n"})), "break");
  EXPECT_TRUE(session.comm.recent_comm_lines().empty());
}

TEST(DedupeCommLines, RememberedLinesExpireAfterFortyLineEnds) {
  Session session = remembering({"Ana: oi"});
  std::vector<std::string> lines;
  // 39 other lines, each ending in a break, age the remembered line to 39 without expiring it.
  for (int i = 0; i < 39; ++i) {
    lines.push_back("other " + std::to_string(i));
    lines.push_back("\n");
  }
  dedupe(session, events_of(lines));
  ASSERT_EQ(session.comm.recent_comm_lines().size(), 1u);
  EXPECT_EQ(session.comm.recent_comm_lines().front().age, 39u);
  // Compared at age 39, so it still matches at the 40th line end.
  Session copy_at_fortieth = remembering({"Ana: oi"});
  dedupe(copy_at_fortieth, events_of(lines));
  EXPECT_EQ(dedupe(copy_at_fortieth, events_of({"Ana: oi", "\n"})), "");

  // The 40th line end removes the line, so the same text is now shown.
  dedupe(session, events_of({"\n"}));
  EXPECT_TRUE(session.comm.recent_comm_lines().empty());
  EXPECT_EQ(dedupe(session, events_of({"Ana: oi", "\n"})), "text:Ana: oi | break");
}

// A held line compared a piece at a time, across reads, against lines that stop matching at
// different points, and a line remembered while another is held.
TEST(DedupeCommLines, HeldTextIsComparedPieceByPiece) {
  Session session = remembering({"Ana: ol\u00e1 a todos", "Ana: ola", "Bia: oi"});
  // 'Ana: o' is a prefix of the first two lines, so all four pieces are held.
  EXPECT_EQ(dedupe(session, events_of({"A", "na", ": ", "o"})), "");
  // '?' stands for 'á' in the first line but not for the ASCII 'a' of 'Ana: ola', leaving one
  // candidate.
  EXPECT_EQ(dedupe(session, events_of({"l", "?", " a"})), "");
  // A line remembered while text is held joins the list without ending the hold.
  session.comm.remember("Ana: ol? a to");
  EXPECT_EQ(dedupe(session, events_of({" to", "dos", "\n"})), "");
  ASSERT_EQ(session.comm.recent_comm_lines().size(), 3u);
  EXPECT_EQ(session.comm.recent_comm_lines()[0].text, "Ana: ola");
  // The next line starts afresh: what the last one compared does not carry over.
  EXPECT_EQ(dedupe(session, events_of({"Ana: ", "ola", "\n"})), "");
  // 'Bia: oi!' runs past the remembered line, so its pieces come back as they were held.
  EXPECT_EQ(dedupe(session, events_of({"Bia", ": oi", "!", "\n"})), "text:Bia | text:: oi | text:! | break");
  EXPECT_EQ(dedupe(session, events_of({"Bia", ": oi", "\n"})), "");
  // '?' against the remembered '?' matches, as in the table's 'voc?' row, and consumes the last
  // line.
  EXPECT_EQ(dedupe(session, events_of({"Ana: ol", "? a to", "\n"})), "");
  EXPECT_TRUE(session.comm.recent_comm_lines().empty());
}

// One comm line and its copy as one text event per letter: each event compares only itself.
TEST(DedupeCommLines, ALongCopyLetterByLetterIsDropped) {
  // 100,000 one-letter events, a to z repeated; the copy must still be dropped whole and its line
  // consumed.
  constexpr std::size_t length = 100'000;
  std::string line;
  for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
  Session session = remembering({line});
  std::vector<std::string> letters;
  for (const char letter : line) letters.emplace_back(1, letter);
  letters.emplace_back("\n");
  EXPECT_EQ(dedupe(session, events_of(letters)), "");
  EXPECT_TRUE(session.comm.recent_comm_lines().empty());
}

TEST(DedupeCommLines, CommLineOfTheSameReadMatchesThroughTheSession) {
  Session session = new_session({});
  session.config.comm_in_main = false;
  // With option 201 agreed, the main line comes before the Comm.Channel message in the same read.
  // The feed has already remembered the comm line by the time dedupe runs, so the earlier text is
  // still dropped.
  agree_to_server_option(session, 201);
  std::vector<SessionEvent> events;
  session_feed(session,
               bytes({"Ana: ol\xE1\r\n", IAC, SB, 201,
                      R"(Comm.Channel {"chan":"ooc","player":"Ana","msg":"Ana: olá"})", IAC, SE, "fim\r\n"}),
               events);
  // The GMCP description lists object members sorted by key, and the comm sink gets the line's
  // text and break on channel ooc.
  EXPECT_EQ(
      dedupe(session, std::move(events)),
      "gmcp:Comm.Channel {\"chan\":\"ooc\",\"msg\":\"Ana: ol\u00e1\",\"player\":\"Ana\"} | text:fim | break");
  EXPECT_EQ(describe(session.comm_events), "comm[ooc] text:Ana: ol\u00e1 | comm[ooc] break");
}

} // namespace
} // namespace quorath
