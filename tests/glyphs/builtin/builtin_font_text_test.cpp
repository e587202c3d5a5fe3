/*
 * Checks the shipped builtin font text itself: which characters each size defines, and the exact
 * layout of the text. The layout is CRLF line ends, four comment lines, then for each size a blank
 * line, its header, and blocks of up to eight characters, each followed by one row line per pixel
 * row. shipped_characters lists the expected set in code point order. That is also the order of
 * the glyph maps and of the blocks, so both can be compared with slices of it directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "glyphs/builtin/builtin_font.hpp"

namespace quorath {
namespace {

// Gives 95 printable ASCII codes, 95 - 4 = 91 codes from A1 to FF, and 24 more, for 210 in all.
std::vector<char32_t> shipped_characters() {
  std::vector<char32_t> chars;
  for (char32_t c = 0x20; c <= 0x7E; ++c) chars.push_back(c);
  for (char32_t c = 0xA1; c <= 0xFF; ++c) {
    if (c != 0xAD && c != 0xBC && c != 0xBD && c != 0xBE) chars.push_back(c);
  }
  for (const char32_t c :
       {0x0131, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018,
        0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2039, 0x203A, 0x20AC}) {
    chars.push_back(c);
  }
  return chars;
}

// Splits only on CRLF, so a lone carriage return or line feed stays inside a line and fails the
// layout checks; a final CRLF leaves no empty trailing line.
std::vector<std::string_view> crlf_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(text); // a last line without its line end; the test below rejects it
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// The cells are width, height and ascent per size, and every glyph must have exactly as many rows
// as the height.
TEST(BuiltinFontText, HasThreeSizesOfTheSameCharacters) {
  const auto font = parse_builtin_font(builtin_font_text());
  ASSERT_EQ(font.sizes.size(), 3u);
  const std::vector<std::array<std::uint32_t, 3>> cells = {{8, 13, 11}, {9, 16, 13}, {12, 20, 16}};
  const auto expected = shipped_characters();
  ASSERT_EQ(expected.size(), 210u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& size = font.sizes[i];
    EXPECT_EQ((std::array{size.width, size.height, size.ascent}), cells[i]);
    std::vector<char32_t> defined;
    for (const auto& [ch, rows] : size.glyphs) {
      defined.push_back(ch);
      EXPECT_EQ(rows.size(), size.height);
    }
    EXPECT_EQ(defined, expected) << "size " << i;
    EXPECT_TRUE(size.glyphs.contains(U'?'));
    // The space is blank and every printable ASCII character other than it draws something.
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
      const auto& rows = size.glyphs.at(c);
      EXPECT_EQ(std::ranges::all_of(rows, [](std::uint16_t r) { return r == 0; }), c == U' ')
          << static_cast<int>(c);
    }
  }
}

TEST(BuiltinFontText, IsLaidOutAsItsFormatPromises) {
  const auto text = builtin_font_text();
  ASSERT_TRUE(text.ends_with("\r\n"));
  const auto lines = crlf_lines(text);
  // Four comment lines, then the sizes; no stray carriage return or line feed anywhere.
  ASSERT_GE(lines.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(lines[i].starts_with("# ")) << lines[i];
  const std::vector<std::string_view> headers = {"! 10 8 13 11", "! 12 9 16 13", "! 15 12 20 16"};
  const std::vector<std::uint32_t> widths = {8, 9, 12}, heights = {13, 16, 20};
  const auto chars = shipped_characters();
  std::size_t at = 4;
  for (std::size_t s = 0; s < headers.size(); ++s) {
    ASSERT_EQ(lines.at(at++), "");
    ASSERT_EQ(lines.at(at++), headers[s]);
    // The 210 characters give 26 full blocks and one of 2 per size.
    for (std::size_t first = 0; first < chars.size(); first += 8) {
      const std::size_t count = std::min<std::size_t>(8, chars.size() - first);
      const auto block = lines.at(at++);
      ASSERT_TRUE(block.starts_with('@')) << block;
      // Each block line is parsed alone under its header, so the characters it names are decoded
      // by the parser's own rules.
      const auto characters = parse_builtin_font(std::string(headers[s]) + "\n" + std::string(block) + "\n");
      std::vector<char32_t> in_block;
      for (const auto& entry : characters.sizes.at(0).glyphs) in_block.push_back(entry.first);
      EXPECT_EQ(in_block, std::vector<char32_t>(chars.begin() + static_cast<std::ptrdiff_t>(first),
                                                chars.begin() + static_cast<std::ptrdiff_t>(first + count)));
      // Each row: one cell of exactly the width per character, single blanks between cells.
      std::string pattern;
      // For width 8 and three characters the pattern is "xxxxxxxx xxxxxxxx xxxxxxxx".
      for (std::size_t c = 0; c < count; ++c)
        pattern += std::string(c == 0 ? 0 : 1, ' ') + std::string(widths[s], 'x');
      for (std::uint32_t row = 0; row < heights[s]; ++row) {
        std::string shape(lines.at(at++));
        // Only "." and "#" become "x", so any other byte in a row makes the comparison fail.
        for (auto& ch : shape) {
          if (ch == '.' || ch == '#') ch = 'x';
        }
        EXPECT_EQ(shape, pattern) << "line " << at;
      }
    }
  }
  // Nothing may follow the last row of the last size.
  EXPECT_EQ(at, lines.size());
}

} // namespace
} // namespace quorath
