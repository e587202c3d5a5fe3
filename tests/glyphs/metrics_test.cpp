/*
 * Checks the vertical-metric helpers on hand-built input, then on real faces. vdmx_table writes
 * VDMX bytes for vdmx_ascent_descent, whose cases cover which ratio is chosen, the size lookup and
 * each point where a truncated table must give no result. The OS/2, underline and rounding helpers
 * are checked with worked numbers. The ComputeMetrics tests open fixture, embedded and Wine raster
 * faces through engines from make_test_engine. They check that ascent and descent come from VDMX,
 * else OS/2, else the size metrics, and that raster strikes keep their header's numbers at any
 * requested size.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <limits>
#include <vector>

#include "glyph_test_fonts.hpp"
#include "glyphs/metrics.hpp"

namespace quorath {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A VDMX table: header, ratio records, group offsets and groups, as the table's layout has them.
struct VdmxGroup {
  // Values are written through u16, so a negative yMin such as -3 is stored as the 16-bit pattern
  // 0xFFFD.
  std::vector<std::array<int, 3>> entries; // yPelHeight, yMax, yMin
};
// Writes version 1, the group count and the ratio count, then one 4-byte record per ratio with
// charset 1, one 16-bit offset per ratio, and the groups. declared_ratios changes only the
// header's count, so fewer records can be stored than it claims. Ratio i indexes groups[i], so
// groups needs at least as many elements as ratios.
Bytes vdmx_table(std::vector<std::array<std::uint8_t, 3>> ratios, std::vector<VdmxGroup> groups,
                 std::optional<std::size_t> declared_ratios = {}) {
  Bytes out;
  // Big-endian 16-bit writer that keeps only the low 16 bits of v.
  const auto u16 = [&](int v) {
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  };
  u16(1), u16(static_cast<int>(groups.size())),
      u16(static_cast<int>(declared_ratios.value_or(ratios.size())));
  for (auto [x, y0, y1] : ratios) out.insert(out.end(), {1, x, y0, y1});
  // Ratio record i uses group i; the groups follow the offsets back to back.
  std::size_t offset = out.size() + 2 * ratios.size();
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    u16(static_cast<int>(offset));
    // A group is a 4-byte header (entry count, start size, end size) plus 6 bytes per entry.
    // one_to_one's group of two entries therefore spans 16 bytes and ends at byte 28.
    offset += 4 + 6 * groups[i].entries.size();
  }
  for (const auto& group : groups) {
    u16(static_cast<int>(group.entries.size()));
    // Every group gets start size 8 and end size 255.
    out.push_back(8), out.push_back(255);
    for (auto [h, y_max, y_min] : group.entries) u16(h), u16(y_max), u16(y_min);
  }
  return out;
}

TEST(Vdmx, ChoosesTheFirstCoveringRatioAndTheEntryOfTheSize) {
  // one_to_one is 28 bytes: header 0-5, ratio record 6-9, offset 10-11, group header 12-15,
  // entries 16-21 and 22-27. The cut-off cases below stop at 9, 11, 13 and 21 bytes, one short of
  // each part. Each expected descent is the negated yMin.
  const Bytes one_to_one = vdmx_table({{1, 1, 1}}, {{{{16, 13, -3}, {17, 14, -4}}}});
  // The 2:1 record is passed over and the all-zero one matches, so its group's 12/4 is used, not
  // the first group's 20/9.
  const Bytes all_zero_after_wide = vdmx_table({{2, 1, 1}, {0, 0, 0}}, {{{{16, 20, -9}}}, {{{16, 12, -4}}}});
  // The first record matches but lists only 20 px. A 16 px request therefore gives no result even
  // though the second group has 16: the search stops at the first matching ratio.
  const Bytes first_group_lacks = vdmx_table({{1, 1, 1}, {0, 0, 0}}, {{{{20, 17, -5}}}, {{{16, 30, -30}}}});
  // x = 2 lies within the y range 1..3, so this record matches.
  const Bytes range = vdmx_table({{2, 1, 3}}, {{{{16, 11, -2}}}});
  // 65536 + 16 is 65552, whose low 16 bits equal 16, so its expected nullopt shows the size is not
  // cut to 16 bits before the lookup. The declared-40 case would need 160 bytes of ratio records,
  // far more than the table holds.
  const struct {
    const char* name;
    Bytes table;
    std::uint32_t size;
    std::optional<AscentDescent> expected;
  } cases[] = {
      {"1:1:1 at 16", one_to_one, 16, AscentDescent{13, 3}},
      {"1:1:1 at 17", one_to_one, 17, AscentDescent{14, 4}},
      {"size missing", one_to_one, 18, std::nullopt},
      {"size beyond 16 bits never matches", one_to_one, 65536 + 16, std::nullopt},
      {"2:1-1 passed over for all zero", all_zero_after_wide, 16, AscentDescent{12, 4}},
      {"first match lacks the size, later never read", first_group_lacks, 16, std::nullopt},
      {"x inside y range", range, 16, AscentDescent{11, 2}},
      {"empty", {}, 16, std::nullopt},
      {"shorter than the header", {0, 1, 0, 1, 0}, 16, std::nullopt},
      {"no ratios", vdmx_table({}, {}), 16, std::nullopt},
      {"ratio record cut off", Bytes(one_to_one.begin(), one_to_one.begin() + 9), 16, std::nullopt},
      {"group offset cut off", Bytes(one_to_one.begin(), one_to_one.begin() + 11), 16, std::nullopt},
      {"group header cut off", Bytes(one_to_one.begin(), one_to_one.begin() + 13), 16, std::nullopt},
      {"entry cut off", Bytes(one_to_one.begin(), one_to_one.end() - 7), 16, std::nullopt},
      {"more ratios declared than stored", vdmx_table({{2, 1, 1}}, {{{{16, 20, -9}}}}, 40), 16, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vdmx_ascent_descent(c.table, c.size), c.expected) << c.name;
}

TEST(Vdmx, EntryCountIsBoundedByTheTableLength) {
  Bytes table = vdmx_table({{1, 1, 1}}, {{{{15, 12, -3}, {16, 13, -3}}}});
  table[table.size() - 16] = 0x7F; // recs claims far more entries than the table holds
  // The table is 28 bytes, so size() - 16 is byte 12, the high byte of the group's entry count,
  // which turns 2 into 32514. The 16 px entry is still found, and an absent size ends at the
  // table's end instead of reading past it.
  EXPECT_EQ(vdmx_ascent_descent(table, 16), (AscentDescent{13, 3}));
  EXPECT_EQ(vdmx_ascent_descent(table, 99), std::nullopt);
}

TEST(Os2Metrics, ScalesWindowsAscentAndDescentRoundingHalvesAway) {
  // 1854 * 13 / 2048 = 11.77 rounds to 12 and 434 * 13 / 2048 = 2.75 rounds to 3. At 17 px, 130 *
  // 17 / 160 = 13.81 gives 14 and 3.19 gives 3.
  EXPECT_EQ(os2_ascent_descent(1854, 434, 2048, 13), (AscentDescent{12, 3}));
  EXPECT_EQ(os2_ascent_descent(130, 30, 160, 16), (AscentDescent{13, 3}));
  EXPECT_EQ(os2_ascent_descent(130, 30, 160, 17), (AscentDescent{14, 3}));
  EXPECT_EQ(os2_ascent_descent(1, 3, 2, 1), (AscentDescent{1, 2}));          // 0.5 and 1.5 away from zero
  EXPECT_EQ(os2_ascent_descent(800, 200, 0, 2), (AscentDescent{1600, 400})); // 0 units per em taken as 1
  // 65535 * 4294967295 is far beyond int32, so the ascent saturates instead of wrapping.
  EXPECT_EQ(os2_ascent_descent(65535, 0, 1, 4294967295u).ascent, std::numeric_limits<std::int32_t>::max());
}

TEST(Underline, ScalesPositionBelowBaselineAndKeepsAtLeastOnePixel) {
  const struct {
    std::int16_t position, thickness;
    std::uint16_t units;
    std::uint32_t size;
    Underline expected;
  } cases[] = {
      {-15, 10, 160, 16, {2, 1}},    // 1.5 away from zero; 1.0
      {-217, 150, 2048, 13, {1, 1}}, // 1.38 and 0.95
      {-100, 50, 1000, 40, {4, 2}},
      {100, 0, 1000, 40, {1, 1}},            // above the baseline and zero thickness become 1
      {-1, 1, 1, 16, {16, 16}},              // 1 unit per em
      {-3, 1, 0, 2, {6, 2}},                 // 0 units per em taken as 1
      {-1, 1, 40000, 40000, {40000, 40000}}, // 40000 read as a signed number is below 2: taken as 1
  };
  // Position comes back as a positive distance below the baseline: -100 units at 40 px and 1000
  // units per em become 4.
  for (const auto& c : cases) {
    EXPECT_EQ(scalable_underline(c.position, c.thickness, c.units, c.size), c.expected)
        << c.position << " " << c.units << " " << c.size;
  }
}

TEST(RoundSaturating, HalvesAwayFromZeroSaturatesAndMapsNanToZero) {
  // Halves go away from zero in both directions, so -2.5 becomes -3. The 26.6 rounding in the
  // rendering tests instead sends halves toward positive infinity.
  EXPECT_EQ(round_saturating(2.5), 3);
  EXPECT_EQ(round_saturating(-2.5), -3);
  EXPECT_EQ(round_saturating(2.49), 2);
  EXPECT_EQ(round_saturating(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_saturating(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(round_saturating(std::nan("")), 0);
}

// Metrics of real faces: the fixtures decide which step gives ascent and descent.
TEST(ComputeMetrics, VerticalMetricsComeFromVdmxThenOs2ThenTheSize) {
  // Only the fixture folder is a scalable source, so the family check below shows that the named
  // fixture face was opened and not a fallback.
  auto engine = test::make_test_engine({test::fixture_folder}, {});
  const struct {
    const char* family;
    std::uint32_t size;
    std::int32_t ascent, descent, line_height, cell_width, underline_position, underline_thickness;
  } cases[] = {
      // The all-zero ratio's group: VDMX 13/4 at 16 and 14/4 at 17; OS/2 (800/200) at 20. The
      // face's underline position is the post table's less half the thickness: -125 units.
      {"VdmxRatioOrder", 16, 13, 4, 17, 10, 2, 1},
      {"VdmxRatioOrder", 17, 14, 4, 18, 10, 2, 1},
      {"VdmxRatioOrder", 20, 16, 4, 20, 12, 3, 1},
      // The first matching record lacks 16 px: OS/2 (12.8, 3.2), not the later record's 30/30.
      {"VdmxFirstGroupLacks", 16, 13, 3, 16, 10, 2, 1},
      {"VdmxFirstGroupLacks", 20, 17, 5, 22, 12, 3, 1}, // its first group has 20 px
      {"VdmxShort", 16, 13, 3, 16, 10, 2, 1},
      // 2048 units per em, 1854/434 at 13 px: 11.768 and 2.755; underline -292 units: 1.85.
      {"Os2Only", 13, 12, 3, 15, 8, 2, 1},
  };
  for (const auto& c : cases) {
    auto face = open_face(engine, test::spec(c.family, c.size));
    ASSERT_TRUE(face) << c.family << ": " << face.error();
    ASSERT_EQ((*face)->family, c.family);
    auto metrics = compute_metrics(**face, test::spec(c.family, c.size));
    ASSERT_TRUE(metrics) << metrics.error();
    EXPECT_EQ(metrics->ascent, c.ascent) << c.family << " " << c.size;
    EXPECT_EQ(metrics->descent, c.descent) << c.family << " " << c.size;
    // In every case line_height is ascent + descent, e.g. 13 + 4 = 17 and 12 + 3 = 15.
    EXPECT_EQ(metrics->line_height, c.line_height) << c.family << " " << c.size;
    EXPECT_EQ(metrics->cell_width, c.cell_width) << c.family << " " << c.size;
    EXPECT_EQ(metrics->underline_position, c.underline_position) << c.family << " " << c.size;
    EXPECT_EQ(metrics->underline_thickness, c.underline_thickness) << c.family << " " << c.size;
    // All fixture faces here are scalable, so raster stays false.
    EXPECT_FALSE(metrics->raster);
  }
}

TEST(ComputeMetrics, WithoutOs2TheSizeMetricsAreRaisedToWholePixels) {
  auto engine = test::make_test_engine({test::fixture_folder}, {});
  auto face = open_face(engine, test::spec("NoOs2", 16));
  ASSERT_TRUE(face) << face.error();
  auto metrics = compute_metrics(**face, test::spec("NoOs2", 16));
  ASSERT_TRUE(metrics) << metrics.error();
  // hhea 810/-190 at 16 px: 12.96 and 3.04 become 13 and 4 once FreeType has rounded to 26.6.
  EXPECT_EQ(metrics->ascent, 13);
  EXPECT_EQ(metrics->descent, 4);
  // 17 is the rounded-up 13 + 4, not the sum 12.96 + 3.04 rounded.
  EXPECT_EQ(metrics->line_height, 17);
}

TEST(ComputeMetrics, TheEmbeddedFontAt16And17Pixels) {
  // With no folders, the requested family can only come from the embedded font, which
  // make_test_engine loads by default.
  auto engine = test::make_test_engine({}, {});
  for (auto [size, ascent, descent] : {std::tuple{16, 13, 3}, std::tuple{17, 14, 3}}) {
    // Lcd antialiasing is requested, yet the face still reports monospace and not raster.
    auto metrics = serve_metrics(
        engine, test::spec("Fixedsys Excelsior 3.01", static_cast<std::uint32_t>(size), Antialias::Lcd));
    ASSERT_TRUE(metrics) << metrics.error();
    EXPECT_EQ(metrics->family, "Fixedsys Excelsior 3.01");
    EXPECT_EQ(metrics->ascent, ascent);
    EXPECT_EQ(metrics->descent, descent);
    EXPECT_EQ(metrics->line_height, ascent + descent);
    EXPECT_EQ(metrics->underline_position, 2);
    EXPECT_EQ(metrics->underline_thickness, 1);
    EXPECT_TRUE(metrics->monospace);
    EXPECT_FALSE(metrics->raster);
  }
}

TEST(ComputeMetrics, RasterStrikesUseTheirHeaderWhateverSizeIsAsked) {
  auto engine = test::make_test_engine({}, {test::wine_fonts});
  // vgafix.fon: ascent 12, pixel height 15, no external leading.
  for (std::uint32_t size : {15u, 4u, 40u}) {
    auto metrics = serve_metrics(engine, test::spec("FIXEDSYS", size, Antialias::Gray, true));
    ASSERT_TRUE(metrics) << metrics.error();
    // Every requested size, 4 and 40 included, yields the same record, so the strike's header and
    // not the request sets the numbers. Descent 3 is the pixel height 15 less the ascent 12.
    EXPECT_EQ(*metrics, (FontMetrics{"Fixedsys", 12, 3, 15, 8, true, true, true, 1, 1})) << size;
  }
  auto system = serve_metrics(engine, test::spec("System", 16));
  ASSERT_TRUE(system) << system.error();
  // System's cell width is compared with itself, so only its other fields are pinned.
  EXPECT_EQ(*system, (FontMetrics{"System", 13, 3, 16, system->cell_width, false, true, false, 1, 1}));
}

} // namespace
} // namespace quorath
