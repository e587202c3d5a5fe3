/*
 * Checks byte for byte the JSON writers for glyph results: font metrics, glyph bitmap lists and
 * font family lists. The expected texts pin the key order and the escaping of quotes, backslash,
 * newline and control characters. They also pin numbers for code points and coverage, and that an
 * absent sizes list is left out while an empty one is written as [].
 */
#include <gtest/gtest.h>

#include "app/glyph_service/glyph_json.hpp"
#include "base/json_value.hpp"

namespace quorath {
namespace {

TEST(GlyphJson, MetricsKeysInFieldOrder) {
  EXPECT_EQ(
      font_metrics_json(FontMetrics{"A \"q\"\\\n\x01", 13, -3, 10, 9, true, false, true, 2, 1}),
      R"({"family":"A \"q\"\\\n\u0001","ascent":13,"descent":-3,"lineHeight":10,"cellWidth":9,)"
      R"("monospace":true,"raster":false,"syntheticBold":true,"underlinePosition":2,"underlineThickness":1})");
}

TEST(GlyphJson, GlyphsWithCoverageAsNumbers) {
  // The code point 0x1F600 is written in decimal as 128512. An empty coverage vector becomes [].
  const std::vector<GlyphBitmap> glyphs{
      GlyphBitmap{65, 2, 1, -1, 12, 9, 1, {255, 0}},
      GlyphBitmap{0x1F600, 1, 1, 0, 0, 0, 3, {1, 2, 3}},
      GlyphBitmap{32, 0, 0, 0, 0, 8, 1, {}},
  };
  EXPECT_EQ(
      glyph_bitmaps_json(glyphs),
      R"([{"ch":65,"width":2,"height":1,"left":-1,"top":12,"advance":9,"channels":1,"coverage":[255,0]},)"
      R"({"ch":128512,"width":1,"height":1,"left":0,"top":0,"advance":0,"channels":3,"coverage":[1,2,3]},)"
      R"({"ch":32,"width":0,"height":0,"left":0,"top":0,"advance":8,"channels":1,"coverage":[]}])");
  EXPECT_EQ(glyph_bitmaps_json({}), "[]");
}

TEST(GlyphJson, FamiliesWriteSizesOnlyWhenPresent) {
  const std::vector<FontFamily> families{
      FontFamily{"Quorath Mono", true, std::vector<std::uint32_t>{10, 12, 15}},
      FontFamily{"DejaVu Sans", false, std::nullopt},
      FontFamily{"Empty", false, std::vector<std::uint32_t>{}},
      FontFamily{"\xc3\x89t\xc3\xa9", true, std::nullopt},
  };
  // Non-ASCII UTF-8 is written through unescaped, and parsing it back must give the same bytes.
  const std::string text = font_families_json(families);
  EXPECT_EQ(
      text,
      R"([{"name":"Quorath Mono","monospace":true,"sizes":[10,12,15]},{"name":"DejaVu Sans","monospace":false},)"
      R"({"name":"Empty","monospace":false,"sizes":[]},{"name":")"
      "\xc3\x89t\xc3\xa9"
      R"(","monospace":true}])");
  // The text is valid JSON that reads back to the same values.
  const auto parsed = JsonValue::parse(text);
  ASSERT_EQ(parsed.size(), 4u);
  EXPECT_EQ(parsed[3]["name"], "\xc3\x89t\xc3\xa9");
  EXPECT_FALSE(parsed[1].contains("sizes"));
  EXPECT_EQ(parsed[0]["sizes"], JsonValue::parse("[10,12,15]"));
  EXPECT_EQ(font_families_json({}), "[]");
}

} // namespace
} // namespace quorath
