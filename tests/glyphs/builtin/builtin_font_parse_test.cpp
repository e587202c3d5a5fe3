/*
 * Tests parse_builtin_font on the builtin font text format. A "! " header carries four unsigned
 * decimal fields; the second to fourth become the size's width, height and ascent. A "@" line
 * names characters, and the following height lines are rows of cells in which "#" sets a pixel.
 * Malformed headers throw BuiltinFontDefect with a short text, and any other unrecognised line is
 * skipped. lines builds test texts, and defect_of captures the defect message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphs/builtin/builtin_font.hpp"

namespace quorath {
namespace {

using Rows = std::vector<std::uint16_t>;

// Appends the end to every part, including the last, so each line is terminated; passing "\r\n"
// builds the CRLF variants.
std::string lines(std::initializer_list<std::string_view> parts, std::string_view end = "\n") {
  std::string text;
  for (const auto part : parts) text.append(part).append(end);
  return text;
}

// Returns "(parsed)" when no defect is thrown, so a case that expects a defect fails with a
// readable value. Other exception types propagate and fail the test.
std::string defect_of(const std::string& text) {
  try {
    (void)parse_builtin_font(text);
  } catch (const BuiltinFontDefect& defect) {
    return defect.what();
  }
  return "(parsed)";
}

// A header is "! " followed by fields separated by exactly one blank. Each field is decimal digits
// with at most one leading "+" and must fit in 32 bits, and the width must be at most 16. A "@"
// block that appears before any header is a defect; comments, blank lines and unknown lines before
// it are not.
TEST(BuiltinFontParse, MalformedTextsAreDefectsOfTheProgram) {
  struct Case {
    std::string text;
    std::string defect;
  };
  const std::vector<Case> cases = {
      {"! 10 8 13\n", "size header"},            // fewer than four fields
      {"! 10 8  13 11\n", "size header"},        // two blanks: an empty field
      {"! 10 8 13 11 \n", "size header"},        // a blank at the end of the line
      {"!  10 8 13 11\n", "size header"},        // a blank right after "! "
      {"! \n", "size header"},                   // nothing after "! "
      {"! 10 -8 13 11\n", "size header"},        // a sign other than "+"
      {"! 10 8 13 1x\n", "size header"},         // a character that is no digit
      {"! 10 + 13 11\n", "size header"},         // "+" without digits
      {"! 10 ++8 13 11\n", "size header"},       // two signs
      {"! 10 8 13 0x0b\n", "size header"},       // not decimal
      {"! 10 8 13 4294967296\n", "size header"}, // more than 32 bits
      {"! 10 17 13 11\n", "size header"},        // wider than a 16-bit row
      {"! 10 8 13 11 x\n", "size header"},       // an extra field is read too
      {"@ab\n! 10 8 13 11\n", "size header before glyphs"},
      {"# comment\n\nline\n@a\n", "size header before glyphs"},
  };
  for (const auto& c : cases) EXPECT_EQ(defect_of(c.text), c.defect) << c.text;
}

// Fields after the fourth are accepted when well formed. A height of 0 and an ascent of 4294967295
// both pass, and the first field is not stored in BuiltinSize.
TEST(BuiltinFontParse, SizeHeadersAcceptPlusSignsAndExtraFields) {
  const auto font =
      parse_builtin_font(lines({"! +10 +8 +13 +11", "! 12 9 16 13 7 8", "! 0 16 0 4294967295"}));
  ASSERT_EQ(font.sizes.size(), 3u);
  EXPECT_EQ(font.sizes[0], (BuiltinSize{{}, 8, 13, 11}));
  EXPECT_EQ(font.sizes[1], (BuiltinSize{{}, 9, 16, 13}));
  EXPECT_EQ(font.sizes[2], (BuiltinSize{{}, 16, 0, 4294967295u}));
}

// "!" counts as a header only when a blank follows it. The two lines after "@a" are taken as its
// rows even though one begins with "#", so "#..." and ".#.." at width 4 become 0b1000 and 0b0100.
TEST(BuiltinFontParse, LinesThatAreNeitherHeadersNorBlocksAreIgnored) {
  const auto font = parse_builtin_font(lines(
      {"!", "!x 1 2 3 4", "#not a comment", "plain", "", "! 1 4 2 1", "?", "@a", "#...", ".#..", "junk"}));
  ASSERT_EQ(font.sizes.size(), 1u);
  EXPECT_EQ(font.sizes[0].glyphs, (std::map<char32_t, Rows>{{U'a', {0b1000, 0b0100}}}));
}

// The leftmost column is bit width-1, so at width 3 "#.#" is 0b101. The i-th blank-separated cell
// of a row belongs to the i-th character of the block.
TEST(BuiltinFontParse, RowLinesFollowTheirOwnRules) {
  struct Case {
    const char* name;
    std::string text;
    std::map<char32_t, Rows> glyphs;
  };
  const std::vector<Case> cases = {
      {"one cell per character",
       lines({"! 1 3 2 1", "@ab", "#.# .#.", "### ..#"}),
       {{U'a', {0b101, 0b111}}, {U'b', {0b010, 0b001}}}},
      {"missing cells and columns are unset",
       lines({"! 1 3 2 1", "@abc", "#", "## #"}),
       {{U'a', {0b100, 0b110}}, {U'b', {0, 0b100}}, {U'c', {0, 0}}}},
      {"columns beyond the width and cells beyond the characters are ignored",
       lines({"! 1 3 1 1", "@a", "..#### ###"}),
       {{U'a', {0b001}}}},
      {"any byte but # leaves a column unset", lines({"! 1 4 1 1", "@a", "#x-#"}), {{U'a', {0b1001}}}},
      {"a comment between rows is no row",
       lines({"! 1 2 2 1", "@a", "#.", "# between", ".#"}),
       {{U'a', {0b10, 0b01}}}},
      {"an empty line between rows is an unset row",
       lines({"! 1 2 3 1", "@a", "#.", "", ".#"}),
       {{U'a', {0b10, 0, 0b01}}}},
      {"a row is whatever line comes next, also a header or a block",
       lines({"! 1 2 2 1", "@a", "! 9 9 9 9", "@#"}),
       {{U'a', {0, 0b01}}}},
      {"rows missing at the end of the text are unset",
       std::string("! 1 2 3 1\n@a\n##"),
       {{U'a', {0b11, 0, 0}}}},
      {"two blanks in a row make an empty cell",
       lines({"! 1 2 1 1", "@abc", "##  ##"}),
       {{U'a', {0b11}}, {U'b', {0}}, {U'c', {0b11}}}},
      {"the blank is a character, and characters may take several bytes",
       lines({"! 1 2 1 1", "@ \xc3\xa9\xe2\x82\xac", ".# #. ##"}),
       {{U' ', {0b01}}, {U'\u00e9', {0b10}}, {U'\u20ac', {0b11}}}},
      {"a character defined twice keeps the later rows",
       lines({"! 1 2 1 1", "@ab", "## ##", "@a", ".#"}),
       {{U'a', {0b01}}, {U'b', {0b11}}}},
      {"an empty block reads its rows and defines nothing",
       lines({"! 1 2 1 1", "@", "##", "@a", "#."}),
       {{U'a', {0b10}}}},
      {"a byte that starts no character is one replacement character",
       lines({"! 1 2 1 1",
              "@\xff"
              "a",
              "## .#"}),
       {{U'\ufffd', {0b11}}, {U'a', {0b01}}}},
      {"a 16-pixel row uses every bit", lines({"! 1 16 1 1", "@a", "#..............#"}), {{U'a', {0x8001}}}},
  };
  for (const auto& c : cases) {
    // Labels any failure inside the loop with the case name, because all cases share the same
    // assertions.
    SCOPED_TRACE(c.name);
    const auto font = parse_builtin_font(c.text);
    ASSERT_EQ(font.sizes.size(), 1u);
    EXPECT_EQ(font.sizes[0].glyphs, c.glyphs);
  }
}

// Glyphs attach to the most recent header, so "a" gets separate rows in each size; at width 1, "#"
// is 1.
TEST(BuiltinFontParse, BlocksBelongToTheLatestSize) {
  const auto font =
      parse_builtin_font(lines({"! 1 1 1 1", "@a", "#", "", "! 2 2 1 1", "@a", ".#", "@b", "#."}));
  ASSERT_EQ(font.sizes.size(), 2u);
  EXPECT_EQ(font.sizes[0].glyphs, (std::map<char32_t, Rows>{{U'a', {1}}}));
  EXPECT_EQ(font.sizes[1].glyphs, (std::map<char32_t, Rows>{{U'a', {0b01}}, {U'b', {0b10}}}));
}

// "# " is taken as the second row of the block, not as a comment, which gives "b" the rows 0b001
// and 0b100.
TEST(BuiltinFontParse, LineEndsAreLineFeedsWithOrWithoutCarriageReturns) {
  const std::initializer_list<std::string_view> text = {"# title", "! 1 3 2 1", "@ab",
                                                        "#.# ..#", "# ",        "### #.."};
  const auto with_feeds = parse_builtin_font(lines(text));
  EXPECT_EQ(parse_builtin_font(lines(text, "\r\n")), with_feeds);
  EXPECT_EQ(with_feeds.sizes.at(0).glyphs,
            (std::map<char32_t, Rows>{{U'a', {0b101, 0b111}}, {U'b', {0b001, 0b100}}}));
  // A carriage return that ends the text without a line feed stays in the line: it is a byte
  // of the last cell, which sets nothing.
  EXPECT_EQ(parse_builtin_font("! 1 2 1 1\r\n@a\r\n#\r").sizes.at(0).glyphs.at(U'a'), Rows{0b10});
  // A lone carriage return ends no line.
  EXPECT_EQ(defect_of("! 1 2 1 1\r! 1 2 1 1\n"), "size header");
  // An empty text is not a defect; it just yields a font with no sizes.
  EXPECT_TRUE(parse_builtin_font("").sizes.empty());
}

} // namespace
} // namespace quorath
