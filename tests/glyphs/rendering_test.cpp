/*
 * Checks the rasterizing path from FreeType bitmaps up to served glyph runs. copy_rendered_bitmap,
 * round_26_6, raster_charset_byte and code_page_437_encode are tested directly on hand-built
 * input. The remaining tests go through serve_rasterize and serve_metrics on engines from
 * make_test_engine, via render, which turns an error into an exception. Raster cases use Wine's
 * .fon files and two fixture variants to show that bytes are chosen by charset, that missing
 * characters draw as "?" and that every antialias mode stays monochrome. Scalable cases use DejaVu
 * Sans Mono for the three coverage modes, glyph zero and a FreeType failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "glyph_test_fonts.hpp"
#include "glyphs/code_page_437.hpp"
#include "glyphs/rasterize.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {
namespace {

// Returns a bitmap that points into buffer without owning it, so the vector must outlive the
// bitmap and must not be resized while the bitmap is in use.
FT_Bitmap bitmap(unsigned rows, unsigned width, int pitch, unsigned char mode,
                 std::vector<std::uint8_t>& buffer) {
  FT_Bitmap b{};
  b.rows = rows;
  b.width = width;
  b.pitch = pitch;
  b.pixel_mode = mode;
  b.buffer = buffer.data();
  return b;
}

TEST(CopyRenderedBitmap, ExpandsMonoBitsAndKeepsGreyAndLcdBytesWithinTheWidth) {
  // 0xA0 is 10100000, so the first three pixels are on, off, on.
  std::vector<std::uint8_t> mono{0xA0, 0xFF, 0x01, 0x80}; // two rows, pitch 2
  std::vector<std::uint8_t> grey(2 * 12);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i);
  // LCD rows hold three bytes per pixel: 30 bytes make the 10 expected pixels, and the pitch of 32
  // adds two padding bytes.
  std::vector<std::uint8_t> lcd(32, 7);
  lcd[29] = 9, lcd[30] = 1, lcd[31] = 1; // the last byte of the pixels, then padding
  const struct {
    const char* name;
    FT_Bitmap source;
    std::uint32_t width;
    std::uint8_t channels;
    std::vector<std::uint8_t> coverage;
  } cases[] = {
      {"mono 0xA0, width 3", bitmap(1, 3, 2, FT_PIXEL_MODE_MONO, mono), 3, 1, {255, 0, 255}},
      {"mono over two bytes", bitmap(2, 10, 2, FT_PIXEL_MODE_MONO, mono), 10, 1, {255, 0, 255, 0,   0,
                                                                                  0,   0, 0,   255, 255,
                                                                                  0,   0, 0,   0,   0,
                                                                                  0,   0, 255, 255, 0}},
      {"mono with a negative pitch reads rows from the buffer's start",
       bitmap(1, 2, -2, FT_PIXEL_MODE_MONO, mono),
       2,
       1,
       {255, 0}},
      {"grey pitch 12 width 10", bitmap(2, 10, 12, FT_PIXEL_MODE_GRAY, grey), 10, 1, {0,  1,  2,  3,  4,
                                                                                      5,  6,  7,  8,  9,
                                                                                      12, 13, 14, 15, 16,
                                                                                      17, 18, 19, 20, 21}},
      {"lcd 30 bytes wide", bitmap(1, 30, 32, FT_PIXEL_MODE_LCD, lcd), 10, 3,
       std::vector<std::uint8_t>(lcd.begin(), lcd.begin() + 30)},
      {"empty", bitmap(0, 0, 0, FT_PIXEL_MODE_GRAY, grey), 0, 1, {}},
  };
  // Row two of the two-byte mono case reads 0x01 0x80, so only pixels 7 and 8 are on. Grey row two
  // starts at byte 12, skipping the padding bytes 10 and 11.
  for (const auto& c : cases) {
    GlyphBitmap glyph;
    copy_rendered_bitmap(c.source, glyph);
    EXPECT_EQ(glyph.width, c.width) << c.name;
    EXPECT_EQ(glyph.height, c.source.rows) << c.name;
    EXPECT_EQ(glyph.channels, c.channels) << c.name;
    EXPECT_EQ(glyph.coverage, c.coverage) << c.name;
  }
}

TEST(Round26Dot6, RoundsToTheNearestPixelHalvesUp) {
  // Values are in 1/64 pixel: 608 is 9.5 and becomes 10, -32 is -0.5 and becomes 0, and -96 is
  // -1.5 and becomes -1, so halves round toward positive infinity.
  const std::pair<FT_Pos, std::int32_t> cases[] = {{576, 9}, {607, 9},  {608, 10}, {0, 0},
                                                   {-32, 0}, {-33, -1}, {-96, -1}};
  for (auto [value, pixels] : cases) EXPECT_EQ(round_26_6(value), pixels) << value;
}

TEST(RasterCharset, OemUsesCodePage437AndOthersWindows1252) {
  // Among these cases only charset 255 uses code page 437; charsets 0, 2 and 128 share the other
  // table. Code points that the chosen table lacks, and 0x110000 beyond Unicode, give no byte.
  const struct {
    std::uint8_t charset;
    char32_t cp;
    std::optional<std::uint8_t> byte;
  } cases[] = {
      {255, 0x41, 0x41}, {255, 0xE9, 0x82}, {255, 0x2591, 0xB0}, {255, 0xA0, 0xFF},
      {255, 0x20AC, {}}, {255, 0x7F, 0x7F}, {255, 0x3A9, 0xEA},  {255, 0x110000, {}},
      {0, 0x20AC, 0x80}, {0, 0xE9, 0xE9},   {0, 0x2591, {}},     {0, 0x41, 0x41},
      {0, 0x81, 0x81},   {0, 0x100, {}},    {2, 0x178, 0x9F},    {128, 0xFF, 0xFF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(raster_charset_byte(c.charset, c.cp), c.byte)
        << int(c.charset) << " " << std::hex << static_cast<std::uint32_t>(c.cp);
}

TEST(CodePage437, EveryHighByteHasOneCharacter) {
  std::set<std::uint8_t> bytes;
  // Scans every code point from 0x80 through the Basic Multilingual Plane. A byte produced twice
  // fails the insert, and the final count requires 128 distinct bytes in all.
  for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (auto byte = code_page_437_encode(cp)) {
      EXPECT_TRUE(bytes.insert(*byte).second) << std::hex << static_cast<std::uint32_t>(cp);
    }
  }
  EXPECT_EQ(bytes.size(), 128u);
}

// Throws on a failed request so tests can index the result directly; tests that check errors call
// serve_rasterize themselves.
std::vector<GlyphBitmap> render(GlyphEngine& engine, const FontSpec& font, std::string_view text) {
  auto glyphs = serve_rasterize(engine, font, text);
  if (!glyphs) throw std::runtime_error(glyphs.error());
  return std::move(*glyphs);
}

// The OEM fixture is Wine's vgafix.fon with its charset set to 255, so the same byte draws the
// same picture in both: the OEM face must pick its byte by code page 437.
TEST(RasterRendering, OemAndAnsiFacesChooseTheirBytesByCharset) {
  // The embedded font is off, so each engine can only answer from its one raster folder.
  auto ansi_engine = test::make_test_engine({}, {test::wine_fonts}, false);
  auto oem_engine = test::make_test_engine({}, {test::fixture_folder / "oem"}, false);
  const FontSpec fixedsys = test::spec("Fixedsys", 15);
  const struct {
    char32_t oem, ansi; // drawn from the same byte
  } same_byte[] = {
      {0xE9, 0x201A},                 // 0x82
      {0x2591, 0xB0},                 // 0xB0
      {0xA0, 0xFF},                   // 0xFF
      {0x41, 0x41},   {0xC7, 0x20AC}, // 0x80
      {0x398, 0xE9},                  // 0xE9
  };
  // Each text holds one UTF-8-encoded character, so exactly one glyph comes back from each engine.
  for (const auto& c : same_byte) {
    std::string oem_text, ansi_text;
    append_utf8(oem_text, c.oem);
    append_utf8(ansi_text, c.ansi);
    const auto oem = render(oem_engine, fixedsys, oem_text);
    const auto ansi = render(ansi_engine, fixedsys, ansi_text);
    ASSERT_EQ(oem.size(), 1u);
    ASSERT_EQ(ansi.size(), 1u);
    EXPECT_EQ(oem[0].ch, c.oem);
    EXPECT_EQ(ansi[0].ch, c.ansi);
    // Equal coverage only means something if the picture is not blank, hence the check below for
    // at least one full pixel.
    EXPECT_EQ(oem[0].coverage, ansi[0].coverage) << std::hex << static_cast<std::uint32_t>(c.oem);
    EXPECT_EQ(oem[0].width, 8u);
    EXPECT_EQ(oem[0].height, 15u);
    EXPECT_EQ(oem[0].advance, 8);
    EXPECT_TRUE(std::ranges::any_of(oem[0].coverage, [](auto v) { return v == 255; }));
  }
  // Characters outside the face's set are drawn as "?", keeping their own code point.
  const auto question = render(ansi_engine, fixedsys, "?")[0];
  const auto missing_oem = render(oem_engine, fixedsys, "\u20AC")[0];
  const auto missing_ansi = render(ansi_engine, fixedsys, "\u2591")[0];
  EXPECT_EQ(missing_oem.ch, 0x20ACu);
  EXPECT_EQ(missing_ansi.ch, 0x2591u);
  for (const auto& glyph : {missing_oem, missing_ansi}) {
    EXPECT_EQ(glyph.coverage, question.coverage);
    EXPECT_EQ(glyph.advance, question.advance);
  }
}

TEST(RasterRendering, EveryAntialiasModeGivesMonochromeForBitmapFonts) {
  auto engine = test::make_test_engine({}, {test::wine_fonts}, false);
  for (Antialias mode : {Antialias::Off, Antialias::Gray, Antialias::Lcd}) {
    // "Wg" is drawn in each mode, and each glyph must have one channel and only fully on or fully
    // off pixels.
    for (const auto& glyph : render(engine, test::spec("MS Sans Serif", 16, mode), "Wg")) {
      EXPECT_EQ(glyph.channels, 1);
      EXPECT_TRUE(std::ranges::all_of(glyph.coverage, [](auto v) { return v == 0 || v == 255; }));
    }
  }
}

TEST(RasterRendering, AFaceWithoutMOrQuestionMarkFallsBackAndStillAnswersEveryCharacter) {
  auto engine = test::make_test_engine({}, {test::fixture_folder / "nom"}, false);
  auto metrics = serve_metrics(engine, test::spec("Fixedsys", 16));
  ASSERT_TRUE(metrics) << metrics.error();
  EXPECT_EQ(metrics->cell_width, 10); // (6 * 16 + 5) / 10
  const auto glyphs = render(engine, test::spec("Fixedsys", 16), "AN");
  ASSERT_EQ(glyphs.size(), 2u);
  // "A" comes back as an empty glyph with an advance of 8 rather than as an error, while "N" has
  // an 8-pixel-wide picture.
  EXPECT_EQ(glyphs[0].ch, 65u);
  EXPECT_EQ(glyphs[0].width, 0u);
  EXPECT_EQ(glyphs[0].height, 0u);
  EXPECT_TRUE(glyphs[0].coverage.empty());
  EXPECT_EQ(glyphs[0].advance, 8);
  EXPECT_EQ(glyphs[1].ch, 78u);
  EXPECT_EQ(glyphs[1].width, 8u);
}

TEST(ScalableRendering, ModesGiveMonochromeGreyAndSubpixelCoverage) {
  auto engine = test::make_test_engine({test::dejavu_fonts}, {}, false);
  const struct {
    Antialias mode;
    std::uint8_t channels;
    bool only_extremes;
  } cases[] = {{Antialias::Off, 1, true}, {Antialias::Gray, 1, false}, {Antialias::Lcd, 3, false}};
  for (const auto& c : cases) {
    // Each mode draws "AA@": both A glyphs must be identical, every glyph advances 10 pixels, and
    // the coverage holds exactly width * height * channels bytes.
    const auto glyphs = render(engine, test::spec("DejaVu Sans Mono", 16, c.mode), "AA@");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].ch, 65u);
    EXPECT_EQ(glyphs[1].ch, 65u);
    EXPECT_EQ(glyphs[0], glyphs[1]);
    for (const auto& glyph : glyphs) {
      EXPECT_EQ(glyph.channels, c.channels);
      EXPECT_EQ(glyph.coverage.size(), std::size_t{glyph.width} * glyph.height * glyph.channels);
      EXPECT_EQ(glyph.advance, 10);
      EXPECT_GT(glyph.top, 0);
      const bool extremes = std::ranges::all_of(glyph.coverage, [](auto v) { return v == 0 || v == 255; });
      // Off must give only 0 and 255, while Gray and Lcd must each contain at least one value
      // between them.
      EXPECT_EQ(extremes, c.only_extremes) << static_cast<int>(c.mode);
    }
  }
}

TEST(ScalableRendering, AMissingCharacterIsTheFacesGlyphZeroNotAQuestionMark) {
  auto engine = test::make_test_engine({test::dejavu_fonts}, {}, false);
  // U+E000 and U+E001 both draw the face's glyph zero, so they match each other and differ from
  // "?".
  const auto glyphs = render(engine, test::spec("DejaVu Sans Mono", 16), "\uE000\uE001?");
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].ch, 0xE000u);
  EXPECT_EQ(glyphs[1].ch, 0xE001u);
  EXPECT_EQ(glyphs[0].coverage, glyphs[1].coverage);
  EXPECT_NE(glyphs[0].coverage, glyphs[2].coverage);
}

TEST(ScalableRendering, AFreetypeFailureIsTheWholeRequestsError) {
  auto engine = test::make_test_engine({test::dejavu_fonts}, {}, false);
  // FreeType takes pixel sizes up to 65535 and then cannot raster an outline that large.
  const FontSpec huge = test::spec("DejaVu Sans Mono", 70000);
  const auto overflow = std::unexpected(std::string("Raster overflow"));
  EXPECT_EQ(serve_rasterize(engine, huge, "A"), overflow);
  EXPECT_EQ(serve_rasterize(engine, huge, " A"), overflow); // nothing of the space is kept
  // Metrics at this size fail with the same message.
  EXPECT_EQ(serve_metrics(engine, huge), overflow);
  // The face opened all the same; an empty text renders nothing and so fails nothing.
  EXPECT_EQ(serve_rasterize(engine, huge, ""), std::vector<GlyphBitmap>{});
  // A lone space succeeds where " A" failed, so the error comes from drawing "A".
  EXPECT_TRUE(serve_rasterize(engine, huge, " "));
  // The cached face goes on serving other sizes.
  EXPECT_TRUE(serve_rasterize(engine, test::spec("DejaVu Sans Mono", 16), "A"));
}

} // namespace
} // namespace quorath
