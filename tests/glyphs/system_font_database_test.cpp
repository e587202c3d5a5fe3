/*
 * Tests the system font database from end to end: loading font files from folders or from bytes in
 * memory, reading each face's names and style fields, answering family queries, and the standalone
 * style matcher and font-folder list it relies on. make_database builds a database with optional
 * generic-family names and loads the given folders in order. The loading and query tests read
 * fixture folders supplied by glyph_test_fonts.hpp. The matcher test builds bare SystemFontFace
 * values, so it exercises only the weight, stretch and style ranking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "glyph_test_fonts.hpp"
#include "glyphs/embedded_font.hpp"
#include "glyphs/system_font_database.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Throws rather than returning an empty database, so a failed create stops the test instead of
// passing vacuously. Each folder is loaded in the order given, and the filled database is then
// moved out of the result that create returned.
SystemFontDatabase make_database(std::vector<fs::path> folders, GenericFamilies generic = {}) {
  auto database = SystemFontDatabase::create(std::move(generic));
  if (!database) throw std::runtime_error("database");
  for (const auto& folder : folders) database->load_folder(folder);
  return std::move(*database);
}

// Only names ending in a font extension are read, in any letter case and at any depth. A ".bak"
// suffix hides a real font, a ".ttc" file that does not parse is dropped without failing the load,
// and a folder that does not exist adds nothing.
TEST(SystemFontDatabase, LoadsFontFilesRecursivelyByExtensionInAnyCase) {
  const fs::path root = fs::temp_directory_path() / ("glyph-db-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "deep/er");
  fs::copy_file(test::fixture_folder / "Os2Only.ttf", root / "deep/er/UPPER.TTF");
  fs::copy_file(test::fixture_folder / "NoOs2.ttf", root / "plain.otf");
  fs::copy_file(test::fixture_folder / "Weight500.ttf", root / "ignored.ttf.bak");
  std::ofstream(root / "garbage.ttc") << "not a font";
  // Passes a folder that does not exist along with the real one, so the expected count of two also
  // shows that a missing folder neither throws nor adds a face.
  const auto database = make_database({root, root / "missing"});
  // Removes the tree before any assertion, so a failed check still leaves no files behind in the
  // temp directory.
  fs::remove_all(root);
  ASSERT_EQ(database.faces().size(), 2u);
  EXPECT_EQ(database.faces()[0].families, std::vector<std::string>{"Os2Only"});
  EXPECT_EQ(database.faces()[1].families, std::vector<std::string>{"NoOs2"});
  // Two faces loaded from different files must get distinct ids, because queries return an id
  // rather than a face.
  EXPECT_NE(database.faces()[0].id, database.faces()[1].id);
}

TEST(SystemFontDatabase, ReadsNamesWeightStyleStretchAndPitchOfRealFaces) {
  const auto database = make_database({test::dejavu_fonts});
  const struct {
    const char* file;
    const char* family;
    std::uint16_t weight;
    FontStretch stretch;
    FontStyle style;
    bool monospaced;
  } cases[] = {
      {"DejaVuSansMono.ttf", "DejaVu Sans Mono", 400, 5, FontStyle::Normal, true},
      {"DejaVuSansMono-BoldOblique.ttf", "DejaVu Sans Mono", 700, 5, FontStyle::Italic,
       true}, // its italic bit is set
      {"DejaVuSansCondensed-Bold.ttf", "DejaVu Sans", 700, 4, FontStyle::Normal, false},
      {"DejaVuSans-ExtraLight.ttf", "DejaVu Sans", 200, 5, FontStyle::Normal, false},
  };
  for (const auto& c : cases) {
    // Faces loaded from disk hold a filesystem path in their source variant, so matching on the
    // file name finds the face for each case.
    const auto face = std::ranges::find_if(database.faces(), [&](const SystemFontFace& f) {
      const auto* path = std::get_if<fs::path>(&f.source);
      return path && path->filename() == c.file;
    });
    ASSERT_NE(face, database.faces().end()) << c.file;
    EXPECT_EQ(face->families.front(), c.family) << c.file;
    EXPECT_EQ(face->weight, c.weight) << c.file;
    EXPECT_EQ(face->stretch, c.stretch) << c.file;
    EXPECT_EQ(face->monospaced, c.monospaced) << c.file;
    // Each file here holds a single face, so its face index is 0 and it is read from disk rather
    // than kept in memory.
    EXPECT_EQ(face->index, 0u);
    EXPECT_FALSE(face->held_in_memory());
    EXPECT_EQ(face->style, c.style) << c.file;
  }
}

// Family names must match exactly, including letter case, and a prefix of a family does not match.
// Among the faces of that family, the nearest weight, stretch and style is chosen. For example, a
// weight-300 wish on the monospaced family with no 300 face lands on the regular file, and a
// weight-900 wish lands on the bold file.
TEST(SystemFontDatabase, QueriesMatchFamilyNamesExactlyAndThenTheNearestStyle) {
  const auto database = make_database({test::dejavu_fonts, test::liberation_fonts});
  // Turns a query into the matched file's name, or "none" when no face matches, so each row can
  // state its expected result as a plain string.
  const auto file_of = [&](const FontQuery& query) -> std::string {
    const auto id = database.query(query);
    if (!id) return "none";
    return std::get<fs::path>(database.face(*id)->source).filename().string();
  };
  const struct {
    FontQuery query;
    const char* file;
  } cases[] = {
      {{"DejaVu Sans Mono", 400, 5, FontStyle::Normal}, "DejaVuSansMono.ttf"},
      {{"DejaVu Sans Mono", 700, 5, FontStyle::Italic}, "DejaVuSansMono-BoldOblique.ttf"},
      {{"DejaVu Sans Mono", 300, 5, FontStyle::Normal}, "DejaVuSansMono.ttf"},
      {{"DejaVu Sans Mono", 900, 5, FontStyle::Normal}, "DejaVuSansMono-Bold.ttf"},
      {{"DejaVu Sans", 100, 5, FontStyle::Normal}, "DejaVuSans-ExtraLight.ttf"},
      {{"DejaVu Sans", 400, 3, FontStyle::Normal}, "DejaVuSansCondensed.ttf"},
      {{"Liberation Mono", 700, 5, FontStyle::Italic}, "LiberationMono-BoldItalic.ttf"},
      {{"Liberation Sans Narrow", 400, 5, FontStyle::Normal}, "LiberationSansNarrow-Regular.ttf"},
      {{"dejavu sans mono", 400, 5, FontStyle::Normal}, "none"},
      {{"DejaVu", 400, 5, FontStyle::Normal}, "none"},
      {{GenericMonospace{}, 400, 5, FontStyle::Normal}, "none"}, // "Courier New" is not installed
  };
  for (const auto& c : cases) EXPECT_EQ(file_of(c.query), c.file);

  // Once the monospace generic names an installed family, a GenericMonospace query resolves to
  // that family instead of returning nothing.
  const auto with_generic =
      make_database({test::liberation_fonts}, GenericFamilies{.monospace = "Liberation Mono"});
  const auto generic = with_generic.query({GenericMonospace{}, 400, 5, FontStyle::Normal});
  ASSERT_TRUE(generic);
  EXPECT_EQ(with_generic.face(*generic)->families.front(), "Liberation Mono");
  // Looking up an id that was never handed out gives nullptr rather than failing.
  EXPECT_EQ(with_generic.face(9999), nullptr);
}

// match_font_style returns the index of the best candidate. Stretch decides first, then style,
// then weight. For example, a wish of 400 with faces at 300 and 500 takes 500, but with faces at
// 300 and 600 it takes 300. A wish of 500 prefers 400 over 600, and among equal faces the earlier
// one wins.
TEST(MatchFontStyle, FollowsTheCssOrderForStretchStyleAndWeight) {
  const auto face = [](std::uint16_t weight, FontStretch stretch, FontStyle style) {
    SystemFontFace f;
    f.weight = weight, f.stretch = stretch, f.style = style;
    return f;
  };
  const auto N = FontStyle::Normal, I = FontStyle::Italic, O = FontStyle::Oblique;
  const struct {
    const char* name;
    std::vector<SystemFontFace> faces;
    FontQuery query;
    std::size_t chosen;
  } cases[] = {
      {"narrower before wider for normal", {face(400, 7, N), face(400, 3, N)}, {"", 400, 5, N}, 1},
      {"nearest narrower", {face(400, 2, N), face(400, 4, N)}, {"", 400, 5, N}, 1},
      {"wider before narrower for wide wishes", {face(400, 4, N), face(400, 9, N)}, {"", 400, 7, N}, 1},
      {"italic falls to oblique before normal", {face(400, 5, N), face(400, 5, O)}, {"", 400, 5, I}, 1},
      {"oblique falls to italic before normal", {face(400, 5, N), face(400, 5, I)}, {"", 400, 5, O}, 1},
      {"normal falls to oblique before italic", {face(400, 5, I), face(400, 5, O)}, {"", 400, 5, N}, 1},
      {"400 looks up to 500 first", {face(300, 5, N), face(500, 5, N)}, {"", 400, 5, N}, 1},
      {"400 then looks down", {face(300, 5, N), face(600, 5, N)}, {"", 400, 5, N}, 0},
      {"500 looks down before above 500", {face(600, 5, N), face(400, 5, N)}, {"", 500, 5, N}, 1},
      {"light wishes look down first", {face(350, 5, N), face(200, 5, N)}, {"", 300, 5, N}, 1},
      {"bold wishes look up first", {face(600, 5, N), face(800, 5, N)}, {"", 700, 5, N}, 1},
      {"bold wishes then look down", {face(400, 5, N), face(600, 5, N)}, {"", 700, 5, N}, 1},
      {"stretch decides before style", {face(400, 5, I), face(400, 3, N)}, {"", 400, 3, I}, 1},
      {"ties keep the first", {face(700, 5, N), face(700, 5, N)}, {"", 700, 5, N}, 0},
  };
  for (const auto& c : cases) {
    // The pointers point into c.faces, which lives for the whole const cases array, so they stay
    // valid during the call.
    std::vector<const SystemFontFace*> candidates;
    for (const auto& f : c.faces) candidates.push_back(&f);
    EXPECT_EQ(match_font_style(candidates, c.query), c.chosen) << c.name;
  }
  // With no candidates there is nothing to choose, so the result is nullopt rather than index 0.
  EXPECT_EQ(match_font_style({}, FontQuery{}), std::nullopt);
}

// Only the first buffer parses as a font. A zero-filled buffer and a null pointer are both skipped
// without error, so exactly one face results and it is marked as held in memory.
TEST(SystemFontDatabase, FontDataFromMemoryBecomesFacesHeldInMemory) {
  auto database = make_database({});
  const auto bytes = embedded_font_bytes();
  EXPECT_EQ(bytes.size(), 1904184u);
  database.load_font_data(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
  database.load_font_data(std::make_shared<const std::vector<std::uint8_t>>(100, 0));
  database.load_font_data(nullptr);
  ASSERT_EQ(database.faces().size(), 1u);
  EXPECT_EQ(database.faces()[0].families.front(), "Fixedsys Excelsior 3.01");
  EXPECT_TRUE(database.faces()[0].held_in_memory());
}

// The two system folders are always listed. The two user folders under home are appended only when
// the home string is valid UTF-8; "/h\xff" is not valid, so it yields the system folders alone.
TEST(SystemFontFolders, UserFoldersOnlyForAUtf8Home) {
  const std::vector<fs::path> system{"/usr/share/fonts", "/usr/local/share/fonts"};
  EXPECT_EQ(system_font_folders(std::nullopt), system);
  EXPECT_EQ(system_font_folders(std::string("/h\xff")), system);
  auto with_home = system;
  with_home.insert(with_home.end(), {"/h/.local/share/fonts", "/h/.fonts"});
  EXPECT_EQ(system_font_folders(std::string("/h")), with_home);
}

} // namespace
} // namespace quorath
