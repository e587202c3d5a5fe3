/*
 * Tests the glyph engine. It covers how open_face picks a bitmap strike or a database face and
 * caches it, fallback faces and synthetic bold, and the builtin and embedded families served by
 * serve_rasterize and serve_metrics. It also covers the merged family list and create_glyph_engine
 * failing in its library factory. test::make_test_engine builds an engine over the given scalable
 * and bitmap folders, and several tests then overwrite engine.bitmap_families to get exact strike
 * sets. strike() records chosen heights for real faces of one file, so line_height_of reveals
 * which face was opened.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "glyph_test_fonts.hpp"
#include "glyphs/family_names.hpp"
#include "glyphs/freetype_error.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Strikes that point at real faces of Wine's MS Sans Serif (13, 16 and 20 px), recorded with
// chosen heights and resolutions; the line height of the opened face tells which one was taken.
BitmapStrike strike(std::uint32_t face_index, std::uint32_t pixel_height, std::uint32_t dpi,
                    std::uint32_t points = 10, bool monospace = true) {
  // The fields are the file, the face index, the recorded pixel height, points, dpi, the monospace
  // flag and charset 0.
  return BitmapStrike{test::wine_fonts / "sserife.fon", face_index, pixel_height, points, dpi, monospace, 0};
}

std::int32_t line_height_of(GlyphEngine& engine, const FontSpec& font) {
  // A metrics error becomes an exception carrying its message, so a case fails loudly instead of
  // reading an empty expected.
  auto metrics = serve_metrics(engine, font);
  if (!metrics) throw std::runtime_error(metrics.error());
  return metrics->line_height;
}

// Selection uses the recorded heights, not the faces' own. At 14, 12 and 16 are equally near: the
// first strike is taken when both are 96 dpi or both are 72 dpi, and the 96 dpi strike is taken
// when only one of them is. At 13 the 12 px strike wins because it is nearer.
TEST(OpenFace, BitmapStrikeIsTheNearestHeightAndA96DpiStrikeWinsTies) {
  auto engine = test::make_test_engine({}, {}, false);
  engine.bitmap_families = {
      BitmapFamily{"Both96", {strike(0, 12, 96), strike(1, 16, 96)}},
      BitmapFamily{"First72", {strike(0, 12, 72), strike(1, 16, 96)}},
      BitmapFamily{"Both72", {strike(0, 12, 72), strike(1, 16, 72)}},
  };
  const struct {
    const char* family;
    std::uint32_t size;
    std::int32_t line_height; // 13: the first strike; 16: the second
  } cases[] = {
      {"Both96", 14, 13},  {"Both96", 15, 16},  {"Both96", 20, 16}, {"Both96", 0, 13},
      {"First72", 14, 16}, {"First72", 13, 13}, {"Both72", 14, 13},
  };
  for (const auto& c : cases)
    EXPECT_EQ(line_height_of(engine, test::spec(c.family, c.size)), c.line_height)
        << c.family << " " << c.size;
}

// Each spelling of the family, and each size, makes its own cache entry, but the antialias mode
// does not, which gives 3 entries. The family reported is the scanned name, not the requested
// spelling.
TEST(OpenFace, BitmapFamiliesMatchIgnoringAsciiCaseWithOneCacheKeyPerSpelling) {
  auto engine = test::make_test_engine({test::dejavu_fonts}, {test::wine_fonts}, false);
  auto upper = open_face(engine, test::spec("FIXEDSYS", 15));
  auto proper = open_face(engine, test::spec("Fixedsys", 15));
  auto again = open_face(engine, test::spec("Fixedsys", 15, Antialias::Off));
  auto other_size = open_face(engine, test::spec("Fixedsys", 16));
  ASSERT_TRUE(upper && proper && again && other_size);
  EXPECT_EQ((*upper)->family, "Fixedsys");
  EXPECT_TRUE((*upper)->raster);
  EXPECT_NE(upper->get(), proper->get());
  EXPECT_EQ(proper->get(), again->get());
  EXPECT_NE(proper->get(), other_size->get());
  EXPECT_EQ(engine.face_cache.size(), 3u);
  // A scalable face serves every size under one key; gray and lcd share it.
  auto gray = open_face(engine, test::spec("DejaVu Sans Mono", 12, Antialias::Gray));
  auto lcd = open_face(engine, test::spec("DejaVu Sans Mono", 30, Antialias::Lcd));
  auto off = open_face(engine, test::spec("DejaVu Sans Mono", 12, Antialias::Off));
  ASSERT_TRUE(gray && lcd && off);
  EXPECT_EQ(gray->get(), lcd->get());
  EXPECT_NE(gray->get(), off->get());
}

// Each of these failures is returned as text and leaves face_cache empty. A family with no strikes
// throws GlyphThreadFatal instead.
TEST(OpenFace, StrikeFailuresAreErrorsAndCacheNothing) {
  auto engine = test::make_test_engine({}, {}, false);
  const auto at = [](fs::path path) { return BitmapStrike{std::move(path), 0, 16, 12, 96, true, 0}; };
  engine.bitmap_families = {
      BitmapFamily{"Scalable", {at(test::dejavu_fonts / "DejaVuSansMono.ttf")}},
      BitmapFamily{"Gone", {at(test::wine_fonts / "no-such-file.fon")}},
      BitmapFamily{"Bytes", {at(fs::path(std::string("/tmp/\xff.fon")))}},
      BitmapFamily{"Nul", {at(fs::path(std::string("/tmp/a\0b.fon", 10)))}},
      BitmapFamily{"Empty", {}},
  };
  const std::pair<const char*, const char*> cases[] = {
      {"Scalable", "not a raster font"},
      {"Gone", "Cannot open resource"},
      {"Bytes", "Invalid path"},
      {"Nul", "Invalid path"},
  };
  for (auto [family, error] : cases) {
    EXPECT_EQ(open_face(engine, test::spec(family, 16)), std::unexpected(std::string(error))) << family;
  }
  EXPECT_TRUE(engine.face_cache.empty());
  EXPECT_THROW((void)open_face(engine, test::spec("Empty", 16)), GlyphThreadFatal);
}

// An unknown family falls back to a database face that still honours the requested bold and italic
// through a real style, so synthetic bold stays off. With only the dejavu_fonts folder loaded, the
// fallback becomes a monospace face from there.
TEST(OpenFace, DatabaseFallbacksAndTheFamilyUsed) {
  auto engine = test::make_test_engine({test::dejavu_fonts, test::liberation_fonts}, {}, false);
  const struct {
    FontSpec font;
    const char* family;
    const char* style;
    bool synthetic_bold;
  } cases[] = {
      {test::spec("DejaVu Sans", 16), "DejaVu Sans", "Book", false},
      {test::spec("No Such Family", 16), "Liberation Mono", "Regular", false},
      {test::spec("No Such Family", 16, Antialias::Gray, true, true), "Liberation Mono", "Bold Italic",
       false},
      {test::spec("liberation mono", 16), "Liberation Mono", "Regular", false}, // names match exactly
      {test::spec("DejaVu Sans", 16, Antialias::Off, true, true), "DejaVu Sans", "Bold Oblique", false},
  };
  for (const auto& c : cases) {
    auto face = open_face(engine, c.font);
    ASSERT_TRUE(face) << c.font.family << ": " << face.error();
    EXPECT_EQ((*face)->family, c.family) << c.font.family;
    EXPECT_STREQ((*face)->face->style_name, c.style) << c.font.family;
    EXPECT_EQ((*face)->synthetic_bold, c.synthetic_bold) << c.font.family;
    EXPECT_FALSE((*face)->raster);
  }

  auto dejavu_only = test::make_test_engine({test::dejavu_fonts}, {}, false);
  auto fallback = open_face(dejavu_only, test::spec("Nothing", 16));
  ASSERT_TRUE(fallback) << fallback.error();
  EXPECT_EQ((*fallback)->family, "DejaVu Sans Mono");
  EXPECT_TRUE((*fallback)->monospace);
}

TEST(OpenFace, GenericMonospaceDecidesLastAndAnEmptyDatabaseHasNoFont) {
  auto engine = test::make_test_engine({}, {}, false);
  EXPECT_EQ(open_face(engine, test::spec("Anything", 16)),
            std::unexpected(std::string("no usable font installed")));
  // The generic monospace name set here decides the fallback, since "Anything" matches nothing in
  // the fixture folder.
  auto database = SystemFontDatabase::create(GenericFamilies{.monospace = "Os2Only"});
  ASSERT_TRUE(database);
  database->load_folder(test::fixture_folder);
  engine.database = std::move(*database);
  auto face = open_face(engine, test::spec("Anything", 16, Antialias::Off, true, true));
  ASSERT_TRUE(face) << face.error();
  EXPECT_EQ((*face)->family, "Os2Only");
  EXPECT_TRUE((*face)->synthetic_bold); // weight 400 served for bold
}

// A face of weight 500 gets synthetic bold when bold is asked for, while one of weight 600 does
// not; a bitmap strike asked for bold always gets it synthetically, and nothing is synthesised
// without a bold request.
TEST(OpenFace, SyntheticBoldFollowsTheWeightOfTheFaceFound) {
  auto engine = test::make_test_engine({test::fixture_folder}, {test::wine_fonts}, false);
  const struct {
    const char* family;
    bool bold;
    bool synthetic;
  } cases[] = {
      {"Weight500", true, true}, {"Weight600", true, false}, {"Weight500", false, false},
      {"Fixedsys", true, true},  {"Fixedsys", false, false},
  };
  for (const auto& c : cases) {
    auto metrics = serve_metrics(engine, test::spec(c.family, 15, Antialias::Off, c.bold));
    ASSERT_TRUE(metrics) << metrics.error();
    EXPECT_EQ(metrics->synthetic_bold, c.synthetic) << c.family << " " << c.bold;
  }
}

TEST(Engine, TheEmbeddedFamilyIsAlwaysServedInMonochrome) {
  auto engine = test::make_test_engine({test::liberation_fonts}, {});
  auto off = serve_rasterize(engine, test::spec("Fixedsys Excelsior 3.01", 16), "Ag");
  ASSERT_TRUE(off) << off.error();
  // The database matches names exactly, so the name in capitals is served by a fallback face,
  // but the monochrome rule holds for it all the same.
  for (const char* family : {"Fixedsys Excelsior 3.01", "FIXEDSYS EXCELSIOR 3.01"}) {
    for (Antialias mode : {Antialias::Lcd, Antialias::Gray}) {
      auto glyphs = serve_rasterize(engine, test::spec(family, 16, mode), "Ag");
      ASSERT_TRUE(glyphs) << glyphs.error();
      ASSERT_EQ(glyphs->size(), 2u);
      if (family == std::string_view("Fixedsys Excelsior 3.01")) {
        EXPECT_EQ(*glyphs, *off);
      }
      for (const auto& glyph : *glyphs) {
        EXPECT_EQ(glyph.channels, 1);
        EXPECT_TRUE(std::ranges::all_of(glyph.coverage, [](auto v) { return v == 0 || v == 255; }));
      }
    }
  }
  // The metrics show which face served the capitalised name: the fallback from the loaded folder.
  auto metrics = serve_metrics(engine, test::spec("FIXEDSYS EXCELSIOR 3.01", 16, Antialias::Lcd));
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->family, "Liberation Mono");
}

// No font folders are loaded, so only the builtin path can succeed. It serves repeated characters,
// an empty text and metrics (13, 3, 16, 9 at 16 px) without touching face_cache.
TEST(Engine, TheBuiltinFamilyIsServedBeforeAnyFaceIsResolved) {
  auto engine = test::make_test_engine({}, {}, false);
  auto glyphs = serve_rasterize(engine, test::spec("QUORATH MONO", 16), "AA");
  ASSERT_TRUE(glyphs);
  ASSERT_EQ(glyphs->size(), 2u);
  EXPECT_EQ((*glyphs)[0].ch, 65u);
  EXPECT_EQ((*glyphs)[1].ch, 65u);
  EXPECT_EQ(serve_rasterize(engine, test::spec("quorath mono", 16), ""), std::vector<GlyphBitmap>{});
  auto metrics = serve_metrics(engine, test::spec("QUORATH MONO", 16, Antialias::Lcd, true));
  ASSERT_TRUE(metrics);
  EXPECT_EQ(*metrics, (FontMetrics{"Quorath Mono", 13, 3, 16, 9, true, true, true, 1, 1}));
  // Anything else goes to face resolution, even an empty text, and fails there.
  EXPECT_EQ(serve_rasterize(engine, test::spec("Quorath Mono ", 16), ""),
            std::unexpected(std::string("no usable font installed")));
  EXPECT_TRUE(engine.face_cache.empty());
}

// Linear search on the name; the pointer is valid only while the vector is unchanged.
const FontFamily* entry_named(const std::vector<FontFamily>& families, std::string_view name) {
  const auto found = std::ranges::find(families, name, &FontFamily::name);
  return found == families.end() ? nullptr : &*found;
}

// Bitmap families list the points of their 96 dpi strikes, or of their 72 dpi strikes when none is
// at 96, sorted and without repeats: 12, 9, 9 gives 9 and 12. A family is monospace only if every
// strike is. Database families carry no sizes. A bitmap name whose lower-cased form equals a
// database or builtin name is hidden from the list.
TEST(ListFamilies, JoinsDatabaseBitmapEmbeddedAndBuiltinFamiliesSortedByLowerCasedName) {
  auto engine = test::make_test_engine({test::dejavu_fonts, test::liberation_fonts}, {test::wine_fonts});
  engine.bitmap_families.push_back(BitmapFamily{"dejavu sans mono", {strike(0, 13, 96, 8)}});
  engine.bitmap_families.push_back(
      BitmapFamily{"Only72", {strike(0, 16, 72, 12), strike(1, 12, 72, 9), strike(2, 9, 72, 9)}});
  engine.bitmap_families.push_back(BitmapFamily{
      "Mixed", {strike(0, 10, 96, 8, true), strike(1, 13, 96, 10, false), strike(2, 16, 72, 12, true)}});
  engine.bitmap_families.push_back(BitmapFamily{"QUORATH MONO", {strike(0, 13, 96, 20)}});
  const auto families = list_families(engine);

  std::vector<std::string> keys;
  for (const auto& family : families) keys.push_back(lowercase_family_name(family.name));
  EXPECT_TRUE(std::ranges::is_sorted(keys));
  EXPECT_EQ(std::ranges::adjacent_find(keys), keys.end());

  const struct {
    const char* name;
    bool monospace;
    std::optional<std::vector<std::uint32_t>> sizes;
  } cases[] = {
      {"Fixedsys Excelsior 3.01", true, std::vector<std::uint32_t>{12}},
      {"Quorath Mono", true, std::vector<std::uint32_t>{10, 12, 15}},
      {"MS Sans Serif", false, std::vector<std::uint32_t>{8, 10, 12}}, // the 120 dpi strikes left out
      {"Fixedsys", true, std::vector<std::uint32_t>{9}},
      {"System", false, std::vector<std::uint32_t>{10}},
      {"DejaVu Sans Mono", true, std::nullopt}, // hides the bitmap family of the same name
      {"DejaVu Sans", false, std::nullopt},
      {"Liberation Mono", true, std::nullopt},
      {"Only72", true, std::vector<std::uint32_t>{9, 12}},
      {"Mixed", false, std::vector<std::uint32_t>{8, 10}},
  };
  for (const auto& c : cases) {
    const FontFamily* entry = entry_named(families, c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->monospace, c.monospace) << c.name;
    EXPECT_EQ(entry->sizes, c.sizes) << c.name;
  }
  EXPECT_EQ(std::ranges::count(keys, "quorath mono"), 1);
  EXPECT_EQ(entry_named(families, "dejavu sans mono"), nullptr);
  // open_face still finds the hidden bitmap family by its name.
  auto hidden = open_face(engine, test::spec("DejaVu Sans Mono", 13));
  ASSERT_TRUE(hidden);
  EXPECT_TRUE((*hidden)->raster);
}

// Lower-cased names are compared bytewise, so "alp" precedes "Alpha" as its prefix, and a name
// starting with a byte of 0x80 or above follows every ASCII letter.
TEST(SortFamilyList, OrdersByLowerCasedUtf8BytesWithPrefixesFirst) {
  std::vector<FontFamily> families;
  for (const char* name : {"beta", "\xc3\x81ngel", "Alpha2", "alp", "Alpha"})
    families.push_back(FontFamily{name, false, {}});
  sort_family_list(families);
  std::vector<std::string> names;
  for (const auto& family : families) names.push_back(family.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alp", "Alpha", "Alpha2", "beta", "\xc3\x81ngel"}));
}

// The error text comes from freetype_error_text applied to the code returned by the new_library
// hook.
TEST(CreateGlyphEngine, AFailingLibraryIsTheFreetypeErrorsText) {
  GlyphEngineOptions options;
  options.system_font_folders = std::vector<fs::path>{};
  options.bitmap_font_folders = std::vector<fs::path>{};
  options.new_library = [](FT_Memory, FT_Library*) -> FT_Error { return FT_Err_Out_Of_Memory; };
  auto engine = create_glyph_engine(options);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(), "Out of memory");
  // The second library failing releases the first.
  static int calls = 0;
  options.new_library = [](FT_Memory memory, FT_Library* library) -> FT_Error {
    return ++calls == 2 ? FT_Err_Invalid_Argument : FT_New_Library(memory, library);
  };
  engine = create_glyph_engine(options);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(), "Invalid argument");
}

} // namespace
} // namespace quorath
