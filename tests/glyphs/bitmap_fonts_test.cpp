/*
 * Tests how bitmap fonts are found and grouped: recognising .fon and .fnt names, walking folders
 * to a fixed depth, building the ordered list of folders to search, scanning files through a
 * FreeType library into families of strikes, and comparing family names in any ASCII case.
 * TempFolder gives a test its own scratch directory, which is deleted when the object goes out of
 * scope. The scan tests copy fixture fonts into that directory to set up repeated strikes and
 * files that do not open. family_named picks one family out of a scan result so its strikes can be
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "glyph_test_fonts.hpp"
#include "glyphs/bitmap_fonts.hpp"
#include "glyphs/family_names.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Owns a uniquely named directory under the system temp folder for one test and removes it
// recursively in the destructor, so files a test writes do not outlive it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "glyphs-test-XXXXXX").string();
    // mkdtemp rewrites the six X characters of the buffer in place, which is why the pattern is
    // kept in a mutable string and its data() is passed.
    m_path = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }
  // Creates any missing parent folders first, because the ofstream cannot open a nested path such
  // as "a/b/c/three.fon" on its own, then writes the content (empty by default) and returns the
  // full path.
  fs::path file(const fs::path& relative, std::string_view content = "") const {
    fs::create_directories((m_path / relative).parent_path());
    std::ofstream(m_path / relative) << content;
    return m_path / relative;
  }

 private:
  fs::path m_path;
};

// Only the text after the last dot counts, and it must be fon or fnt in any ASCII case with a
// non-empty stem: "a.b.fnt" matches, ".fon" and "x.fon.bak" do not, and extensions with bytes
// outside ASCII never match.
TEST(BitmapFontName, OnlyFonAndFntExtensionsInAnyCase) {
  const std::pair<std::string, bool> cases[] = {
      {"x.fon", true},         {"x.FON", true},      {"x.Fnt", true},  {"a.b.fnt", true},
      {".fon", false},         {"x.fon.bak", false}, {"xfon", false},  {"x.fo", false},
      {"x.fonx", false},       {"x.", false},        {"x.ttf", false}, {"x.\xff\xfe\xfd", false},
      {"x.f\xc3\xb6n", false},
  };
  for (const auto& [name, found] : cases) EXPECT_EQ(is_bitmap_font_name(name), found) << name;
}

// A depth of 3 reads folders up to three levels below the root, so "a/b/c/d/four.fon" is missed
// through "a". The symlink to a/b is followed as a folder of its own, and through it d is one
// level shallower, so "link/c/d/four.fon" is found.
TEST(CollectBitmapFontFiles, WalksThreeLevelsBelowTheFolder) {
  TempFolder folder;
  folder.file("top.fon");
  folder.file("a/one.FNT");
  folder.file("a/b/c/three.fon");
  folder.file("a/b/c/d/four.fon");
  folder.file("a/b/c/notes.txt");
  folder.file("a/.fon");
  folder.file("a/b/x.fon.bak");
  // The expected result shows that this folder is reported like a font file because its name
  // matches.
  fs::create_directories(folder.path() / "a/b/c/folder.fon"); // a folder at depth 0 is named like a file
  fs::create_symlink(folder.path() / "a/b", folder.path() / "link");
  std::vector<fs::path> files;
  collect_bitmap_font_files(folder.path(), 3, files);
  // A folder that does not exist adds nothing and throws nothing; results from both calls
  // accumulate in the same vector.
  collect_bitmap_font_files(folder.path() / "missing", 3, files);
  std::vector<std::string> found;
  // Paths are made relative and then sorted, so the comparison does not depend on the order of the
  // walk.
  for (const auto& file : files) found.push_back(file.lexically_relative(folder.path()).string());
  std::ranges::sort(found);
  EXPECT_EQ(found, (std::vector<std::string>{"a/b/c/folder.fon", "a/b/c/three.fon", "a/one.FNT",
                                             "link/c/d/four.fon", "link/c/three.fon", "top.fon"}));
}

// Without a home, the list is the three system folders followed by the extra ones. With a home,
// three folders under it go in front, which gives 3 + 4 = 7 entries.
TEST(BitmapFontFolders, HomeFoldersComeFirstWhenHomeIsSetWhateverItsBytes) {
  const std::vector<fs::path> extra{"/data/fonts"};
  const std::vector<fs::path> system{"/Library/Fonts", "/usr/share/fonts", "/usr/local/share/fonts",
                                     "/data/fonts"};
  EXPECT_EQ(bitmap_font_folders(std::nullopt, extra), system);
  auto with_home = system;
  with_home.insert(with_home.begin(), {"/h/Library/Fonts", "/h/.local/share/fonts", "/h/.fonts"});
  EXPECT_EQ(bitmap_font_folders(std::string("/h"), extra), with_home);
  // A home that is not valid UTF-8 is still used: its bytes go into fs::path unchanged.
  const std::string not_utf8 = "/h\xff";
  const auto folders = bitmap_font_folders(not_utf8, extra);
  ASSERT_EQ(folders.size(), 7u);
  EXPECT_EQ(folders[0], fs::path(not_utf8) / "Library/Fonts");
  EXPECT_EQ(folders[2], fs::path(not_utf8) / ".fonts");
}

// Linear search on the name projection. The result points into the vector and stays valid only
// while that vector is unchanged; nullptr means there is no such family.
const BitmapFamily* family_named(const std::vector<BitmapFamily>& families, std::string_view name) {
  const auto found = std::ranges::find(families, name, &BitmapFamily::name);
  return found == families.end() ? nullptr : &*found;
}

// The file names checked below are relative to test::wine_fonts.
TEST(ScanBitmapFonts, GroupsWineFontsIntoFamiliesOfAnsiAndOemStrikes) {
  auto library = FreetypeLibrary::create(TrueTypeInterpreter::Version35);
  ASSERT_TRUE(library);
  const auto families = scan_bitmap_fonts(library->get(), {test::wine_fonts});
  std::vector<std::string> names;
  for (const auto& family : families) names.push_back(family.name);
  std::ranges::sort(names);
  // Only faces of charset 0 are in Wine's set; the Japanese FixedSys (charset 128) is left out.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Courier", "Fixedsys", "MS Sans Serif", "Small Fonts", "System"}));

  const BitmapFamily* sans = family_named(families, "MS Sans Serif");
  ASSERT_NE(sans, nullptr);
  // Each tuple holds pixel height, vertical resolution and nominal point size. It is sorted so the
  // check ignores scan order; for example, {16, 120, 8} is the 16 px strike at 120 dpi, named 8
  // points.
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> strikes;
  for (const auto& s : sans->strikes)
    strikes.emplace_back(s.pixel_height, s.vertical_resolution, s.nominal_point_size);
  std::ranges::sort(strikes);
  // 13, 16 and 20 px at 96 dpi and 16 and 20 px at 120 dpi; the other code-page files repeat them.
  EXPECT_EQ(strikes,
            (decltype(strikes){{13, 96, 8}, {16, 96, 10}, {16, 120, 8}, {20, 96, 12}, {20, 120, 10}}));

  const BitmapFamily* fixedsys = family_named(families, "Fixedsys");
  ASSERT_NE(fixedsys, nullptr);
  ASSERT_EQ(fixedsys->strikes.size(), 1u);
  // The fields in order are file, face index 0, 15 px, 9 points, 96 dpi, monospace and charset 0.
  EXPECT_EQ(fixedsys->strikes[0], (BitmapStrike{test::wine_fonts / "vgafix.fon", 0, 15, 9, 96, true, 0}));
  const BitmapFamily* system = family_named(families, "System");
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->strikes.size(), 1u);
  EXPECT_FALSE(system->strikes[0].monospace);
  EXPECT_EQ(system->strikes[0].charset, 0);
}

// Folders are scanned in the given order, a first. The second folder contains the first, so some
// files can be seen twice. The charset-128 face, the renamed scalable file and the broken .fnt all
// drop out, which leaves one family with one strike.
TEST(ScanBitmapFonts, KeepsTheFirstOfRepeatedStrikesAndSkipsWhatDoesNotOpen) {
  TempFolder folder;
  fs::create_directories(folder.path() / "a");
  fs::copy_file(test::wine_fonts / "vgafix.fon", folder.path() / "a/first.fon");
  fs::copy_file(test::fixture_folder / "oem/vgaoem.fon", folder.path() / "a/second.Fon");
  fs::copy_file(test::wine_fonts / "jvgafix.fon", folder.path() / "japanese.fon");
  fs::copy_file(test::dejavu_fonts / "DejaVuSansMono.ttf", folder.path() / "scalable.fon");
  folder.file("broken.fnt", "not a font");
  auto library = FreetypeLibrary::create(TrueTypeInterpreter::Version35);
  ASSERT_TRUE(library);
  const auto families = scan_bitmap_fonts(library->get(), {folder.path() / "a", folder.path()});
  ASSERT_EQ(families.size(), 1u);
  EXPECT_EQ(families[0].name, "Fixedsys");
  ASSERT_EQ(families[0].strikes.size(), 1u); // same pixel height and resolution: the first stays
  EXPECT_EQ(families[0].strikes[0].path.filename(), "first.fon");
  EXPECT_EQ(families[0].strikes[0].charset, 0);
}

// Charset 255 is accepted and recorded on the strike, while the charset-128 face above is dropped.
TEST(ScanBitmapFonts, AnOemStrikeIsTakenWithItsCharset) {
  auto library = FreetypeLibrary::create(TrueTypeInterpreter::Version35);
  ASSERT_TRUE(library);
  const auto families = scan_bitmap_fonts(library->get(), {test::fixture_folder / "oem"});
  ASSERT_EQ(families.size(), 1u);
  ASSERT_EQ(families[0].strikes.size(), 1u);
  EXPECT_EQ(families[0].strikes[0].charset, 255);
}

// Only A to Z fold: "[" and "{" differ by the same bit as a capital and its small letter but are
// not letters, and a trailing blank breaks equality. lowercase_family_name leaves bytes outside
// ASCII as they are.
TEST(FamilyNames, EqualityFoldsOnlyAsciiCapitals) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Terminal", "TERMINAL", true},
      {"Terminal", "terminal ", false},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", false},
      {"a-b_c", "A-B_C", true},
      {"", "", true},
      {"[", "{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(family_names_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_EQ(lowercase_family_name("\xc3\x89T\xc3\x89 Mono"), "\xc3\xa9t\xc3\xa9 mono");
  EXPECT_EQ(lowercase_family_name("DejaVu Sans MONO"), "dejavu sans mono");
}

} // namespace
} // namespace quorath
