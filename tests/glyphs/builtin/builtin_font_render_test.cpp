/*
 * Tests the builtin font's family name matching, size choice, metrics and rendering, using the
 * shipped font text and small fonts parsed inline. A request picks a designed size and an integer
 * scale. A glyph is that size's whole cell with each designed pixel blown up to a scale by scale
 * block of coverage 0 or 255. Metrics scale the chosen size's numbers the same way. A font with no
 * sizes throws BuiltinFontDefect as soon as a size must be chosen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphs/builtin/builtin_font.hpp"

namespace quorath {
namespace {

const BuiltinFont& shipped_font() {
  // Parsed once, on the first call, through a function-local static and then shared by every test
  // in the file.
  static const BuiltinFont font = parse_builtin_font(builtin_font_text());
  return font;
}

// A picture of a glyph, one text per row, "#" for a set pixel, as coverage bytes.
std::vector<std::uint8_t> coverage_of(const std::vector<std::string>& picture) {
  std::vector<std::uint8_t> coverage;
  for (const auto& row : picture) {
    for (const char c : row) coverage.push_back(c == '#' ? 255 : 0);
  }
  return coverage;
}

// Each pixel of a one-channel bitmap as a k x k block, the way the font scales.
std::vector<std::uint8_t> blown_up(const GlyphBitmap& glyph, std::uint32_t k) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < glyph.height * k; ++y) {
    for (std::uint32_t x = 0; x < glyph.width * k; ++x)
      out.push_back(glyph.coverage[(y / k) * glyph.width + x / k]);
  }
  return out;
}

// Matching is exact apart from ASCII case: extra, missing or doubled blanks, an underscore, a
// shortened name and non-ASCII bytes all fail.
TEST(BuiltinFontFamily, NameMatchesInAnyCapitalsAndNothingElse) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Quorath Mono", true},
      {"quorath mono", true},
      {"QUORATH MONO", true},
      {"qUoRaTh MoNo", true},
      {"Quorath Mono ", false},
      {" Quorath Mono", false},
      {"Quorath  Mono", false},
      {"QuorathMono", false},
      {"Quorath Mon", false},
      {"Quorath_Mono", false},
      {"", false},
      // Only ASCII letters fold; a letter outside ASCII never stands for one.
      {"Quorath Mon\xc3\xb6", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_builtin_family(name), expected) << name;
}

TEST(BuiltinFontFamily, EntryIsMonospaceWithThePointSizesOfTheHeaders) {
  // The sizes are the first fields of the three headers in the shipped text: 10, 12 and 15.
  EXPECT_EQ(builtin_family_entry(),
            (FontFamily{"Quorath Mono", true, std::vector<std::uint32_t>{10, 12, 15}}));
}

// The designed cell heights are 13, 16 and 20. The nearest height times scale wins, a tie goes to
// the smaller scale and then to the earlier size, and size 0 still gets the 13 px cell. The
// largest scale seen is 8: 1000 and 4294967295 both end at 20 by 8 = 160.
TEST(BuiltinFontSizeChoice, NearestCellHeightThenSmallerScaleThenEarlierSize) {
  struct Case {
    std::uint32_t size_px;
    std::uint32_t height;
    std::uint32_t scale;
  };
  const std::vector<Case> cases = {
      {13, 13, 1},  {16, 16, 1},   {20, 20, 1},
      {0, 13, 1},   {1, 13, 1},    {18, 16, 1}, // 16 and 20 both 2 away: the earlier size
      {23, 20, 1},                              // 26 (13 x 2) and 20 both 3 away: the smaller scale
      {26, 13, 2},  {32, 16, 2},   {39, 13, 3},
      {40, 20, 2},  {80, 20, 4}, // 16 x 5 and 20 x 4 both exact: the smaller scale
      {160, 20, 8}, {1000, 20, 8}, {4294967295u, 20, 8},
  };
  for (const auto& c : cases) {
    const auto choice = choose_builtin_size(shipped_font(), c.size_px);
    EXPECT_EQ(choice.size.height, c.height) << c.size_px;
    EXPECT_EQ(choice.scale, c.scale) << c.size_px;
  }
  const BuiltinFont twins{{BuiltinSize{{}, 1, 10, 1}, BuiltinSize{{}, 2, 10, 1}}};
  // The address check shows the choice refers to the element inside the font rather than a copy;
  // with equal heights the first size is taken.
  EXPECT_EQ(&choose_builtin_size(twins, 10).size, &twins.sizes[0]);
}

// Each number is the designed value times the scale. At 26 px (13 by 2) the ascent is 11 by 2 =
// 22, the descent is 4 and the width is 16. At 1000 px (20 by 8) the line height is 160 and the
// width is 96. The expected underline values equal half the designed descent, at least 1, times
// the scale, and the thickness equals the scale.
TEST(BuiltinFontMetrics, ScaleTheChosenSize) {
  struct Case {
    FontSpec spec;
    FontMetrics metrics;
  };
  const auto metrics = [](std::int32_t ascent, std::int32_t descent, std::int32_t line_height,
                          std::int32_t cell_width, std::int32_t underline_position,
                          std::int32_t underline_thickness, bool bold) noexcept {
    return FontMetrics{"Quorath Mono", ascent, descent, line_height,        cell_width,
                       true,           true,   bold,    underline_position, underline_thickness};
  };
  const Case cases[] = {
      {{"Quorath Mono", 13}, metrics(11, 2, 13, 8, 1, 1, false)},
      {{"QUORATH MONO", 16, true}, metrics(13, 3, 16, 9, 1, 1, true)},
      {{"quorath mono", 20}, metrics(16, 4, 20, 12, 2, 1, false)},
      {{"Quorath Mono", 26, false, true, Antialias::Lcd}, metrics(22, 4, 26, 16, 2, 2, false)},
      {{"Quorath Mono", 1000, true, false, Antialias::Gray}, metrics(128, 32, 160, 96, 16, 8, true)},
  };
  for (const auto& c : cases) EXPECT_EQ(builtin_metrics(shipped_font(), c.spec), c.metrics) << c.spec.size_px;
}

TEST(BuiltinFontMetrics, UnderlineIsAtLeastOnePixelBelowTheBaseline) {
  // Descents of 0, 1 and 3 all put the underline 1 pixel down; an ascent below the cell's top
  // gives a negative descent and still the 1-pixel underline.
  const BuiltinFont font{{BuiltinSize{{}, 4, 10, 10}, BuiltinSize{{}, 4, 21, 20}, BuiltinSize{{}, 4, 33, 30},
                          BuiltinSize{{}, 4, 40, 50}}};
  for (const std::uint32_t size_px : {10u, 21u, 33u, 40u}) {
    EXPECT_EQ(builtin_metrics(font, {"Quorath Mono", size_px}).underline_position, 1) << size_px;
  }
  EXPECT_EQ(builtin_metrics(font, {"Quorath Mono", 40}).descent, -10);
}

// Each bitmap covers the whole cell of a size at scale 1, with its top at that size's ascent: 11,
// 13 and 16.
TEST(BuiltinFontRender, KnownGlyphsOfEachSize) {
  struct Case {
    char32_t ch;
    std::uint32_t size_px;
    std::int32_t top;
    std::vector<std::string> picture;
  };
  const std::vector<Case> cases = {
      {U'!',
       13,
       11,
       {"........", "........", "...#....", "...#....", "...#....", "...#....", "...#....", "...#....",
        "...#....", "........", "...#....", "........", "........"}},
      {U'\u00e9',
       16,
       13,
       {".........", ".........", "......#..", ".....#...", "....#....", ".........", "..#####..",
        ".#.....#.", ".#.....#.", ".#######.", ".#.......", ".#.......", "..#####..", ".........",
        ".........", "........."}},
      {U'\u20ac', 20, 16, {"............", "............", "............", "............", "............",
                           ".....####...", "....##..##..", "...##.......", "...##.......", "..#######...",
                           "...##.......", "..######....", "...##.......", "...##.......", "....##..##..",
                           ".....####...", "............", "............", "............", "............"}},
  };
  for (const auto& c : cases) {
    const auto glyph = render_builtin_glyph(shipped_font(), c.ch, c.size_px);
    const auto width = static_cast<std::uint32_t>(c.picture[0].size());
    const auto height = static_cast<std::uint32_t>(c.picture.size());
    EXPECT_EQ(glyph, (GlyphBitmap{static_cast<std::uint32_t>(c.ch), width, height, 0, c.top,
                                  static_cast<std::int32_t>(width), 1, coverage_of(c.picture)}))
        << static_cast<std::uint32_t>(c.ch);
  }
}

// At 26 px the glyph is the 13 px design doubled (16 by 26, top 22); at 1000 px it is the 20 px
// design at scale 8 (96 by 160, top 128).
TEST(BuiltinFontRender, ScaledGlyphsAreBlocksOfTheDesignedPixels) {
  for (const char32_t ch : {U'!', U'A', U'g', U'\u00e7', U'\u2014'}) {
    const auto design = render_builtin_glyph(shipped_font(), ch, 13);
    const auto doubled = render_builtin_glyph(shipped_font(), ch, 26);
    EXPECT_EQ(doubled,
              (GlyphBitmap{static_cast<std::uint32_t>(ch), 16, 26, 0, 22, 16, 1, blown_up(design, 2)}));
    const auto largest = render_builtin_glyph(shipped_font(), ch, 1000);
    const auto design20 = render_builtin_glyph(shipped_font(), ch, 20);
    EXPECT_EQ(largest,
              (GlyphBitmap{static_cast<std::uint32_t>(ch), 96, 160, 0, 128, 96, 1, blown_up(design20, 8)}));
  }
}

// A missing character, including NUL and one outside the 16-bit range, is drawn as the "?" glyph
// of the same size but keeps its own code, as the 338 check for U+0152 shows.
TEST(BuiltinFontRender, MissingCharactersDrawTheQuestionMarkUnderTheirOwnCode) {
  for (const std::uint32_t size_px : {13u, 16u, 20u, 40u}) {
    auto question = render_builtin_glyph(shipped_font(), U'?', size_px);
    for (const char32_t ch : {U'\u0152', U'\u2122', U'\u00ad', U'\U0001F600', U'\0'}) {
      question.ch = static_cast<std::uint32_t>(ch);
      EXPECT_EQ(render_builtin_glyph(shipped_font(), ch, size_px), question)
          << static_cast<std::uint32_t>(ch);
    }
  }
  EXPECT_EQ(render_builtin_glyph(shipped_font(), U'\u0152', 13).ch, 338u);
}

TEST(BuiltinFontRender, SpaceIsAFullCellOfZeros) {
  // At 26 px the 13 px cell is doubled, so the space is 16 by 26 zero bytes.
  const auto space = render_builtin_glyph(shipped_font(), U' ', 26);
  EXPECT_EQ(space, (GlyphBitmap{32, 16, 26, 0, 22, 16, 1, std::vector<std::uint8_t>(16 * 26, 0)}));
}

TEST(BuiltinFontRender, WithoutAQuestionMarkAMissingCharacterIsBlank) {
  // One 2 by 2 size with ascent 1. At 4 px, scale 2 gives 4 by 4 with top 2; "b" has no glyph and
  // the font has no "?", so its coverage is all zeros.
  const auto font = parse_builtin_font("! 1 2 2 1\n@a\n##\n##\n");
  EXPECT_EQ(render_builtin_glyph(font, U'b', 4),
            (GlyphBitmap{U'b', 4, 4, 0, 2, 4, 1, std::vector<std::uint8_t>(16, 0)}));
  EXPECT_EQ(render_builtin_glyph(font, U'a', 4).coverage, std::vector<std::uint8_t>(16, 255));
}

TEST(BuiltinFontRender, StyleAndAntialiasChangeNothing) {
  // The metrics take only the size and the bold flag from a request; the renderer only the size.
  for (const auto antialias : {Antialias::Off, Antialias::Gray, Antialias::Lcd}) {
    const FontSpec plain{"Quorath Mono", 16, false, false, antialias};
    const FontSpec styled{"Quorath Mono", 16, true, true, antialias};
    auto plain_metrics = builtin_metrics(shipped_font(), plain);
    const auto styled_metrics = builtin_metrics(shipped_font(), styled);
    EXPECT_TRUE(styled_metrics.synthetic_bold);
    // The bold flag is the only difference allowed between the two metrics, so it is set on the
    // plain copy before comparing.
    plain_metrics.synthetic_bold = true;
    EXPECT_EQ(plain_metrics, styled_metrics);
  }
  const auto glyph = render_builtin_glyph(shipped_font(), U'W', 16);
  EXPECT_EQ(glyph.channels, 1);
  for (const auto byte : glyph.coverage) EXPECT_TRUE(byte == 0 || byte == 255);
}

TEST(BuiltinFontDefects, AFontWithoutSizesStopsWhenASizeIsChosen) {
  // Parsing this text succeeds and yields no sizes; the defect appears only in the calls below.
  const BuiltinFont empty = parse_builtin_font("# nothing but a comment\r\n\r\n");
  ASSERT_TRUE(empty.sizes.empty());
  const auto defect = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const BuiltinFontDefect& e) {
      return e.what();
    }
    return "(no defect)";
  };
  EXPECT_EQ(defect([&] { (void)choose_builtin_size(empty, 16); }), "font has sizes");
  EXPECT_EQ(defect([&] { (void)builtin_metrics(empty, {"Quorath Mono", 16}); }), "font has sizes");
  EXPECT_EQ(defect([&] { (void)render_builtin_glyph(empty, U'a', 16); }), "font has sizes");
}

} // namespace
} // namespace quorath
