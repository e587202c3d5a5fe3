/*
 * Checks the ANSI parser by feeding it text and turning the events it emits into one readable line
 * each, so every expectation is a plain string. Each feed call ends its pending text, so splitting
 * input produces extra text events; where splits are compared, neighbouring runs of one style are
 * joined first. Tests cover line-end pairing and control filtering, SGR colours and flags,
 * 256-colour and truecolour mapping, and skipped sequences. They also check that whole sequences
 * and character-by-character feeding give the same events and parser state, and that state carries
 * between calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "core/ansi/ansi_parser.hpp"

namespace quorath {
namespace {

// Builds the brace contents of a text line: colours as six hex digits, then the set flags,
// separated by spaces, so a default style prints as an empty string.
std::string describe_style(const TextStyle& style) {
  std::string out;
  // Sixteen bytes hold "fg=" plus up to eight hex digits of a 32-bit value, the space and the
  // terminator, so snprintf never truncates.
  char buffer[16];
  if (style.fg) {
    std::snprintf(buffer, sizeof buffer, "fg=%06X ", static_cast<unsigned>(*style.fg));
    out += buffer;
  }
  if (style.bg) {
    std::snprintf(buffer, sizeof buffer, "bg=%06X ", static_cast<unsigned>(*style.bg));
    out += buffer;
  }
  if (style.bold) out += "bold ";
  if (style.italic) out += "italic ";
  if (style.underline) out += "underline ";
  if (style.strike) out += "strike ";
  // Drops the trailing space; with nothing set, out stays empty and is not touched.
  if (!out.empty()) out.pop_back();
  return out;
}

// One line per event: text "abc" {fg=C00000}, break, clear, alert, remap.
std::string describe(const std::vector<SessionEvent>& events) {
  std::string out;
  for (const SessionEvent& event : events) {
    if (const auto* text = std::get_if<TextEvent>(&event)) {
      out += "text \"" + text->text + "\" {" + describe_style(text->style) + "}";
    } else if (std::holds_alternative<BreakEvent>(event)) {
      out += "break";
    } else if (std::holds_alternative<ClearScreenEvent>(event)) {
      out += "clear";
    } else if (std::holds_alternative<AlertEvent>(event)) {
      out += "alert";
    } else if (std::holds_alternative<RemapBlackEvent>(event)) {
      out += "remap";
    } else {
      // Any other event kind prints as "unexpected", so an unlisted event fails the comparison and
      // is not silently skipped.
      out += "unexpected";
    }
    out += "\n";
  }
  return out;
}

// One parser serves every chunk, so escape and line-end state carry from one call to the next,
// while each call's pending text ends at that call.
std::string parse(const std::vector<std::string>& chunks) {
  AnsiParser parser;
  std::vector<SessionEvent> events;
  for (const std::string& chunk : chunks) ansi_feed(parser, chunk, events);
  return describe(events);
}

// Only the foreground is set; the flags keep their defaults, which matches what a plain "1;34"
// sequence should produce.
TextStyle blue_style() {
  TextStyle style;
  style.fg = 0x0000FF;
  return style;
}

struct AnsiCase {
  const char* name;
  std::vector<std::string> chunks;
  std::string expected;
};

// SCOPED_TRACE adds the case name to every failure inside the loop, so a failing row can be
// identified.
void expect_cases(const std::vector<AnsiCase>& cases) {
  for (const AnsiCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parse(row.chunks), row.expected);
  }
}

// Expected line ends: CR LF, LF CR and a lone CR each give one break, and CR CR LF gives two. A
// pair is still recognised when it spans two calls, or when a dropped control or an escape lies
// between CR and LF. Tab is kept, other C0 and C1 controls are dropped, malformed bytes become
// U+FFFD, and BEL ends the text with an alert.
TEST(AnsiParser, TextLineEndsAndControls) {
  const std::vector<AnsiCase> cases = {
      {"plain", {"hello"}, "text \"hello\" {}\n"},
      {"every call flushes", {"ab", "cd"}, "text \"ab\" {}\ntext \"cd\" {}\n"},
      {"crlf crlf", {"a\r\n\r\nb"}, "text \"a\" {}\nbreak\nbreak\ntext \"b\" {}\n"},
      {"lf lf", {"\n\n"}, "break\nbreak\n"},
      {"cr cr lf", {"\r\r\n"}, "break\nbreak\n"},
      {"lf cr", {"\n\r"}, "break\n"},
      {"lone cr", {"a\rb"}, "text \"a\" {}\nbreak\ntext \"b\" {}\n"},
      {"crlf split across calls", {"a\r", "\nb"}, "text \"a\" {}\nbreak\ntext \"b\" {}\n"},
      {"text between cr and lf", {"\rx\n"}, "break\ntext \"x\" {}\nbreak\n"},
      {"bell inside text", {"ab\acd"}, "text \"ab\" {}\nalert\ntext \"cd\" {}\n"},
      {"tab kept, other controls dropped",
       {"a\tb\x01\x08\x7F"
        "c"},
       "text \"a\tbc\" {}\n"},
      {"C1 controls dropped, letters kept", {"\xC2\x85\xC3\xA9\xC2\x9F!"}, "text \"\xC3\xA9!\" {}\n"},
      {"two-byte characters from U+00A0 kept, overlong and cut ones replaced",
       {"\xC2\x9F\xC2\xA0\xDF\xBF\xC1\xBF\xC3(\xC3"},
       "text \"\xC2\xA0\xDF\xBF\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\" {}\n"},
      {"dropped control still ends a line pair", {"\r\x01\n"}, "break\nbreak\n"},
      {"malformed text becomes U+FFFD, a real one stays",
       {"a\xF0\x90\x80"
        "b\xEF\xBF\xBD\xC3"},
       "text \"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD\" {}\n"},
      {"escape then letter shows the letter",
       {"\x1B"
        "x"},
       "text \"x\" {}\n"},
      {"escape escape waits", {"\x1B\x1B[31mr"}, "text \"r\" {fg=C00000}\n"},
      {"escape ends a line pair",
       {"\r\x1B"
        "x\n"},
       "break\ntext \"x\" {}\nbreak\n"},
  };
  expect_cases(cases);
}

// Long printable runs are scanned several bytes at a time; a dropped character at any offset of
// such a run must still be found.
TEST(AnsiParser, DroppedCharactersAnywhereInALongRun) {
  const std::string run = "The quick brown fox jumps over";
  // The dropped characters cover both edges of the C0 range, DEL, and two C1 controls written as
  // two UTF-8 bytes each, so a scan that misjudges either byte of a two-byte character would leave
  // something behind.
  for (const std::string dropped : {"\x01", "\x1F", "\x7F", "\xC2\x85", "\xC2\x9F"}) {
    // Offsets run from 0 to run.size() inclusive, which puts the dropped character before the
    // first byte, between every pair of bytes, and after the last.
    for (std::size_t at = 0; at <= run.size(); ++at) {
      SCOPED_TRACE(testing::Message()
                   << "byte " << int{static_cast<unsigned char>(dropped.back())} << " at " << at);
      const std::string text = run.substr(0, at) + dropped + run.substr(at);
      EXPECT_EQ(parse({text}), "text \"" + run + "\" {}\n");
    }
  }
  for (std::size_t at = 0; at <= run.size(); ++at) {
    // A stray continuation byte after a valid é: the é must survive and only the 0x80 turns into
    // U+FFFD (EF BF BD), at every offset.
    const std::string text = run.substr(0, at) + "\xC3\xA9\x80" + run.substr(at);
    EXPECT_EQ(parse({text}),
              "text \"" + run.substr(0, at) + "\xC3\xA9\xEF\xBF\xBD" + run.substr(at) + "\" {}\n")
        << at;
  }
}

// Normal colours use 0xC0 components and bright ones 0xFF. Bold brightens the foreground whichever
// order it appears in, backgrounds 41–47 are always bright, and 40 and 49 give black. A reset
// emits a remap and sets C0C0C0 on 000000, and the 90s and 100s codes and overflowing parameters
// change nothing.
TEST(AnsiParser, SgrColoursAndStyles) {
  const std::vector<AnsiCase> cases = {
      {"colour after text", {"abc\x1B[31mdef"}, "text \"abc\" {}\ntext \"def\" {fg=C00000}\n"},
      {"bold then red is bright", {"\x1B[1;31mx"}, "text \"x\" {fg=FF0000}\n"},
      {"red then bold is bright", {"\x1B[31;1mx"}, "text \"x\" {fg=FF0000}\n"},
      {"bold alone sets no colour", {"\x1B[1mx"}, "text \"x\" {}\n"},
      {"reset twice remaps once",
       {"\x1B[0mx\x1B[0my"},
       "remap\ntext \"x\" {fg=C0C0C0 bg=000000}\nremap_once\n"},
      {"empty parameter resets", {"\x1B[mx"}, "remap\ntext \"x\" {fg=C0C0C0 bg=000000}\n"},
      {"reverse without colours", {"\x1B[7mx"}, "text \"x\" {}\n"},
      {"reverse swaps presence", {"\x1B[32;7mx"}, "text \"x\" {bg=00C000}\n"},
      {"reverse after reset",
       {"\x1B[0;7mx\x1B[27my"},
       "remap\ntext \"x\" {fg=000000 bg=C0C0C0}\ntext \"y\" {fg=C0C0C0 bg=000000}\n"},
      {"background 41 is bright", {"\x1B[41mx"}, "text \"x\" {bg=FF0000}\n"},
      {"background 40 is black", {"\x1B[47;40mx"}, "text \"x\" {bg=000000}\n"},
      {"background 49 is black", {"\x1B[44;49mx"}, "text \"x\" {bg=000000}\n"},
      {"default foreground under bold", {"\x1B[1;39mx"}, "text \"x\" {fg=FFFFFF}\n"},
      {"normal intensity darkens",
       {"\x1B[1;36mx\x1B[22my"},
       "text \"x\" {fg=00FFFF}\ntext \"y\" {fg=00C0C0}\n"},
      {"faint works like normal", {"\x1B[35;1;2mx"}, "text \"x\" {fg=C000C0}\n"},
      {"style flags",
       {"\x1B[3;4;9mx\x1B[23;24;29my"},
       "text \"x\" {italic underline strike}\ntext \"y\" {}\n"},
      {"reset clears flags", {"\x1B[3;4;7;9;1;31m\x1B[0mx"}, "remap\ntext \"x\" {fg=C0C0C0 bg=000000}\n"},
      {"bright codes ignored", {"\x1B[91;101mx"}, "text \"x\" {}\n"},
      {"huge parameter ignored", {"\x1B[99999999999999mx"}, "text \"x\" {}\n"},
      {"sequence split across calls", {"\x1B[3", "1mred"}, "text \"red\" {fg=C00000}\n"},
      {"escape split from bracket", {"a\x1B", "[32mb"}, "text \"a\" {}\ntext \"b\" {fg=00C000}\n"},
  };
  // A separate loop instead of expect_cases, because one row's expected text is rewritten before
  // the comparison.
  for (const AnsiCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::string expected = row.expected;
    // "remap_once" marks where a second reset must add no event: the text after it follows.
    if (const auto at = expected.find("remap_once\n"); at != std::string::npos) {
      // The 11 characters replaced are "remap_once" plus its newline, so for "reset twice remaps
      // once" the expectation becomes remap, text x, then text y with no second remap between
      // them.
      expected.replace(at, 11, "text \"y\" {fg=C0C0C0 bg=000000}\n");
    }
    EXPECT_EQ(parse(row.chunks), expected);
  }
}

// 256-colour and truecolour sequences are taken whole, in either form, and shown in the nearest
// of the 16 palette colours; the numbers inside them never act as parameters of their own.
TEST(AnsiParser, ExtendedColoursTakeTheNearestPaletteColour) {
  // Expectations for the nearest-palette mapping. Index 1 stays C00000 even after a yellow
  // foreground, and cube index 196 gives FF0000. A truecolour 250;240;10 becomes bright yellow,
  // and after "38;2;1;2;3" the trailing 4 acts as underline. A sequence cut short or with an
  // unknown mode 7 sets no extended colour, and a following 31 still applies.
  const std::vector<AnsiCase> cases = {
      {"256-colour palette index", {"\x1B[38;5;1mx"}, "text \"x\" {fg=C00000}\n"},
      {"256-colour bright index", {"\x1B[38;5;12mx"}, "text \"x\" {fg=0000FF}\n"},
      {"256-colour index is not bold", {"\x1B[33m\x1B[38;5;1mx"}, "text \"x\" {fg=C00000}\n"},
      {"256-colour cube", {"\x1B[38;5;196mx"}, "text \"x\" {fg=FF0000}\n"},
      {"256-colour dark cube", {"\x1B[38;5;28mx"}, "text \"x\" {fg=00C000}\n"},
      {"256-colour grey ramp", {"\x1B[38;5;244mx"}, "text \"x\" {fg=808080}\n"},
      {"256-colour background", {"\x1B[48;5;21mx"}, "text \"x\" {bg=0000FF}\n"},
      {"truecolour foreground", {"\x1B[38;2;250;240;10mx"}, "text \"x\" {fg=FFFF00}\n"},
      {"truecolour background no inverse", {"\x1B[48;2;7;7;7mx"}, "text \"x\" {bg=000000}\n"},
      {"truecolour then more parameters", {"\x1B[38;2;1;2;3;4mx"}, "text \"x\" {fg=000000 underline}\n"},
      {"both in one sequence", {"\x1B[38;5;9;48;5;4mx"}, "text \"x\" {fg=FF0000 bg=0000C0}\n"},
      {"colon 256-colour", {"\x1B[38:5:2mx"}, "text \"x\" {fg=00C000}\n"},
      {"colon truecolour", {"\x1B[38:2:0:0:250mx"}, "text \"x\" {fg=0000FF}\n"},
      {"colon truecolour with colour space", {"\x1B[48:2::200:0:200mx"}, "text \"x\" {bg=C000C0}\n"},
      {"colon form then plain parameters", {"\x1B[38:5:1;4mx"}, "text \"x\" {fg=C00000 underline}\n"},
      {"other subparameters ignored", {"\x1B[4:3;31mx"}, "text \"x\" {fg=C00000}\n"},
      {"unknown colour mode skipped", {"\x1B[38;7;31mx"}, "text \"x\" {fg=C00000}\n"},
      {"cut short at the end", {"\x1B[38;2;255mx"}, "text \"x\" {}\n"},
      {"split across calls", {"\x1B[38;5", ";1", "96mx"}, "text \"x\" {fg=FF0000}\n"},
      {"under reverse", {"\x1B[38;5;2;7mx"}, "text \"x\" {bg=00C000}\n"},
  };
  expect_cases(cases);
}

// Only CSI J with a parameter of 2 clears, and it ends pending text first. Private (?) sequences,
// sequences with intermediate bytes, and cursor moves are skipped without splitting text. A
// newline, control or non-ASCII character inside a sequence abandons it, and an unfinished
// sequence emits nothing.
TEST(AnsiParser, OtherSequencesAreSkippedOrAbandoned) {
  const std::vector<AnsiCase> cases = {
      {"clear screen flushes", {"ab\x1B[2Jcd"}, "text \"ab\" {}\nclear\ntext \"cd\" {}\n"},
      {"clear with more parameters", {"\x1B[0;2J"}, "clear\n"},
      {"erase below is nothing", {"a\x1B[Jb\x1B[0Jc"}, "text \"abc\" {}\n"},
      {"private sequence skipped", {"a\x1B[?25lb"}, "text \"ab\" {}\n"},
      {"private clear skipped", {"\x1B[?2J"}, ""},
      {"intermediate byte skips",
       {"\x1B[2 m"
        "x"},
       "text \"x\" {}\n"},
      {"cursor movement keeps text together", {"ab\x1B[2;3Hcd"}, "text \"abcd\" {}\n"},
      {"newline abandons and breaks", {"a\x1B[31\nb"}, "text \"a\" {}\nbreak\ntext \"b\" {}\n"},
      {"escape restarts a sequence", {"\x1B[31\x1B[32mg"}, "text \"g\" {fg=00C000}\n"},
      {"colon form without its colour is skipped", {"\x1B[38:5mx"}, "text \"x\" {}\n"},
      {"control abandons and is dropped",
       {"\x1B[3\x07"
        "1m"},
       "text \"1m\" {}\n"},
      {"non-ascii abandons and is dropped",
       {"\x1B[3\xC3\xA9"
        "x"},
       "text \"x\" {}\n"},
      {"unfinished sequence waits", {"a\x1B[3"}, "text \"a\" {}\n"},
  };
  expect_cases(cases);
}

// The events with neighbouring text runs of one style joined: fed in pieces, each call ends its
// pending text, and a colour change that changes nothing ends a run too.
std::vector<SessionEvent> joined_runs(const std::vector<SessionEvent>& events) {
  // Only text events can absorb the next one; any break, alert or other event starts a new run.
  std::vector<SessionEvent> joined;
  for (const SessionEvent& event : events) {
    const auto* run = std::get_if<TextEvent>(&event);
    // last is null when joined is empty or its last entry is not text, so a run after a break is
    // never joined across it.
    auto* last = joined.empty() ? nullptr : std::get_if<TextEvent>(&joined.back());
    if (run && last && last->style == run->style) {
      last->text += run->text;
    } else {
      joined.push_back(event);
    }
  }
  return joined;
}

// A control sequence that lies whole in one call is taken in one step; fed a character at a time
// it goes through the state machine. Both must give the same events and leave the same parser.
TEST(AnsiParser, WholeSequencesAsCharacterByCharacter) {
  // The 255, 256 and 257 digit parameters sit around a length boundary of the stored parameters,
  // and the texts ending in ESC, ESC [ or a partial sequence leave the parser mid-sequence, so its
  // kept state is compared as well as its events.
  const std::vector<std::string> texts = {
      "a\x1B[1;36mb\x1B[0mc\x1B[mzz",
      "\x1B[2J\x1B[0;2Jx\x1B[Jy\x1B[2;3Hz\x1B[K",
      "\r\x1B[0m\nline", // the sequence ends the pairing of CR and LF
      "x\x1B[31\x1B[32mg\x1B[?25lh\x1B[2 mi",
      "\x1B[31\rr\x1B[3\xC3\xA9"
      "e\x1B[38:5mc\x1B[3\x07"
      "1m",
      "\x1B[" + std::string(256, '1') + "mlimit",
      "\x1B[" + std::string(257, '1') + "mover",
      "\x1B[" + std::string(255, '1') + ";31mlast",
      "end\x1B[",
      "end\x1B",
      "end\x1B[31",
      "\x1B[31m\x1B[44m\x1B[7mrev\x1B[27;1;4;9;3mstyled\x1B[22;23;24;29m",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    AnsiParser whole;
    std::vector<SessionEvent> whole_events;
    ansi_feed(whole, text, whole_events);
    AnsiParser bytewise;
    std::vector<SessionEvent> bytewise_events;
    // One character at a time, as decoded text always holds whole characters.
    for (std::size_t pos = 0, end = 0; pos < text.size(); pos = end) {
      // Extends end over bytes of the form 10xxxxxx, so "\xC3\xA9" goes in as one two-byte piece
      // and never as two halves of a character.
      for (end = pos + 1; end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;) ++end;
      ansi_feed(bytewise, std::string_view(text).substr(pos, end - pos), bytewise_events);
    }
    // Runs are joined on both sides because the character-by-character feed ends pending text
    // after every call and so splits text the whole feed keeps together.
    EXPECT_EQ(describe(joined_runs(whole_events)), describe(joined_runs(bytewise_events)));
    // The parsers themselves must compare equal, so the single-step path may not leave parameters,
    // escape state or line-end state that the state machine would not.
    EXPECT_EQ(whole, bytewise);
  }
}

TEST(AnsiParser, StateCarriesAcrossCallsAndFlushKeepsStyle) {
  AnsiParser parser;
  std::vector<SessionEvent> events;
  ansi_feed(parser, "\x1B[", events);
  // After ESC [ with nothing more, the parser waits in the Csi state; the parameter bytes that
  // follow are collected across calls.
  EXPECT_EQ(parser.escape_state, EscapeState::Csi);
  ansi_feed(parser, "1;34", events);
  EXPECT_EQ(parser.csi_params, "1;34");
  ansi_feed(parser, "m", events);
  EXPECT_EQ(parser.escape_state, EscapeState::Ground);
  // Bold with 34 is expected to give palette index 12, whose colour 0x0000FF is what blue_style
  // sets.
  EXPECT_EQ(parser.fg, 12);
  // SGR changes emit no event by themselves; only text written after them carries the new style.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ansi_current_style(parser), (blue_style()));

  // Pending text written before a colour change keeps the colour it was written in.
  parser.pending_text = "held";
  ansi_flush_text(parser, events);
  // The second flush finds nothing pending and must add no empty text event, which is why exactly
  // one event is asserted.
  ansi_flush_text(parser, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<TextEvent>(events[0]), (TextEvent{"held", blue_style()}));
  EXPECT_TRUE(parser.pending_text.empty());

  std::vector<SessionEvent> more;
  // ansi_ground_char takes one decoded code point: ç is added to the pending text as its UTF-8
  // bytes C3 A7, and CR then flushes it before the break.
  ansi_ground_char(parser, U'\u00E7', more);
  ansi_ground_char(parser, '\r', more);
  EXPECT_EQ(describe(more), "text \"\xC3\xA7\" {fg=0000FF}\nbreak\n");
  // The CR is remembered so that a following LF would be taken as the other half of the pair, not
  // as a second break.
  EXPECT_EQ(parser.last_newline, '\r');
}

} // namespace
} // namespace quorath
