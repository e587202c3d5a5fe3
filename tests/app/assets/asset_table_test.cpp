/*
 * Tests AssetTable in two ways. One is against the table built into the program, compared with the
 * page's build folder on disk. The other is against a small table made from hand-built brotli
 * streams. The tests cover exact path lookup, a separate decoded buffer for each request, NotFound
 * and Corrupt results, per-page script-hash lists placed after the shell's, and the extension
 * rules of content_type_of and is_precompressed.
 */
#include "app/assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/assets/brotli_codec.hpp"
#include "app/assets/content_type.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Gives an empty vector if the file cannot be opened.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table built into the program; a build without the desktop shell has no page to embed.
class EmbeddedAssets : public testing::Test {
 protected:
  void SetUp() override {
    // QUORATH_PAGE_BUILT is a build setting; when it is false there is no embedded page, so every
    // test here is skipped rather than failed.
    if (!QUORATH_PAGE_BUILT) GTEST_SKIP() << "built without the page";
  }
};

TEST_F(EmbeddedAssets, EveryBuiltPageFileIsInTheTableWithItsBytes) {
  const auto table = AssetTable::embedded();
  std::size_t files = 0;
  // Every regular file in the dist folder must be in the table with its content type and exact
  // bytes. The count check after the loop then rules out extra entries.
  for (const auto& entry : fs::recursive_directory_iterator(QUORATH_PAGE_DIST_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // A file's key is "/" plus its path relative to dist, with forward slashes;
    // dist/assets/main-x.js becomes "/assets/main-x.js".
    const auto path = "/" + fs::relative(entry.path(), QUORATH_PAGE_DIST_DIR).generic_string();
    const auto* asset = table.find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->content_type, content_type_of(path)) << path;
    EXPECT_EQ(table.get(path), read_file(entry.path())) << path;
  }
  EXPECT_EQ(table.list().size(), files);
  ASSERT_NE(table.find("/index.html"), nullptr);
  ASSERT_NE(table.find("/chat.html"), nullptr);
  for (const auto& asset : table.list())
    EXPECT_TRUE(asset.path == "/index.html" || asset.path == "/chat.html" ||
                asset.path.starts_with("/assets/"))
        << asset.path;
  // Sorted with no equal neighbours means paths strictly increase, so no path appears twice.
  EXPECT_TRUE(std::ranges::is_sorted(table.list(), {}, &EmbeddedAsset::path));
  EXPECT_EQ(std::ranges::adjacent_find(table.list(), {}, &EmbeddedAsset::path), table.list().end());
}

TEST_F(EmbeddedAssets, PagesLoadTheirScriptsFromTheTable) {
  const auto table = AssetTable::embedded();
  for (const char* page : {"/index.html", "/chat.html"}) {
    const auto html = table.get(page);
    ASSERT_TRUE(html.has_value()) << page;
    const std::string text(html->begin(), html->end());
    // A bare "<script>" tag would be inline code; external scripts carry a src attribute.
    EXPECT_EQ(text.find("<script>"), std::string::npos) << "no inline script in " << page;
    const auto src = text.find("src=\"/assets/");
    ASSERT_NE(src, std::string::npos) << page;
    // Adding 5 skips `src="`, so start is on the leading slash. For src="/assets/main-ab.js" the
    // substring up to the closing quote is "/assets/main-ab.js".
    const auto start = src + 5;
    const auto script = text.substr(start, text.find('"', start) - start);
    EXPECT_NE(table.find(script), nullptr) << script;
    EXPECT_EQ(content_type_of(script), "text/javascript");
  }
}

TEST_F(EmbeddedAssets, LookupIsExact) {
  const auto table = AssetTable::embedded();
  EXPECT_TRUE(table.get("/index.html").has_value());
  // Case changes, surrounding spaces, a missing or extra slash, a bare folder and "..", all of
  // which would name the page if paths were normalised, must all miss.
  for (const char* path : {"/INDEX.HTML", "/Index.html", "index.html", "/index.html ", " /index.html",
                           "/index.htm", "/index.html/", "//index.html", "/", "", "/assets/", "/assets",
                           "/assets/../index.html", "/missing.js"}) {
    EXPECT_EQ(table.find(path), nullptr) << path;
    EXPECT_EQ(table.get(path), std::unexpected(AssetError::NotFound)) << path;
  }
}

TEST_F(EmbeddedAssets, BothPagesHaveEmptyScriptHashLists) {
  const auto table = AssetTable::embedded();
  const auto shell = table.shell_script_hashes();
  // Both embedded pages have empty lists, so each page's result is the shell list alone, the same
  // as for an unknown page.
  const std::vector<std::string> expected(shell.begin(), shell.end());
  EXPECT_EQ(table.script_hashes("/index.html"), expected);
  EXPECT_EQ(table.script_hashes("/chat.html"), expected);
  EXPECT_EQ(table.script_hashes("/unknown.html"), expected);
}

TEST_F(EmbeddedAssets, EachRequestDecodesIntoItsOwnBuffer) {
  const auto table = AssetTable::embedded();
  auto first = table.get("/index.html");
  const auto second = table.get("/index.html");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  // Different data pointers show that each get decodes into a new vector.
  EXPECT_NE(first->data(), second->data());
  // Zeroing the first answer and reading again checks that no answer shares storage with the
  // table.
  first->assign(first->size(), 0);
  EXPECT_EQ(table.get("/index.html"), second) << "changing one answer leaves the table as it was";
}

// The page, its scripts and styles, the font, one picture per spell and skill icon, and the
// bridge script that the shell puts into every page.
TEST_F(EmbeddedAssets, TableHoldsThePagesTheirFilesAndTheIcons) {
  const auto table = AssetTable::embedded();
  // 64 is 55 icons, 6 hashed page files (scripts, styles, font), 2 pages and native_bridge.js.
  EXPECT_EQ(table.list().size(), 64u);
  EXPECT_NE(table.find("/assets/native_bridge.js"), nullptr);
  constexpr std::array kIcons{"align-shield",
                              "armor",
                              "bless",
                              "blessed-hands",
                              "blindness",
                              "boneshield",
                              "bugshield",
                              "bulls-strength",
                              "charm-person",
                              "chill-touch",
                              "curse",
                              "detect-alignment",
                              "detect-invisibility",
                              "detect-magic",
                              "especial",
                              "fireshield",
                              "fly",
                              "focus-target",
                              "forbidden-sanctuary",
                              "forgotten-power",
                              "iceshield",
                              "improved-armor",
                              "infravision",
                              "invisibility",
                              "make-brave",
                              "mana-shield",
                              "mirror-image",
                              "morph-into-bear",
                              "morph-into-dragon",
                              "morph-into-snake",
                              "morph-into-tiger",
                              "morph-into-wolf",
                              "poison",
                              "poisoned-weapons",
                              "power-attack",
                              "protection-from-evil",
                              "sanctuary",
                              "seal-of-agility",
                              "seal-of-power",
                              "seal-of-protection",
                              "seal-of-spirit",
                              "seal-of-vitality",
                              "send-zombie",
                              "sense-life",
                              "silence",
                              "sleep",
                              "sneak",
                              "soul-poison",
                              "steal",
                              "stolengold",
                              "stoneskin",
                              "strength",
                              "tame",
                              "watershield",
                              "waterwalk"};
  // Hashed names: "/assets/" + name + "-" + eight characters + extension.
  const auto count_named = [&](std::string_view name, std::string_view extension) {
    // The exact length rules out longer names that share the prefix.
    // "/assets/chat-dock-XXXXXXXX.js" starts with "/assets/chat-" but is 5 characters longer than
    // a "chat" match. For "fly" and ".png" the path must be 12 + 8 + 4 = 24 characters.
    return std::ranges::count_if(table.list(), [&](const EmbeddedAsset& asset) {
      const std::string prefix = "/assets/" + std::string(name) + "-";
      return asset.path.starts_with(prefix) && asset.path.ends_with(extension) &&
             asset.path.size() == prefix.size() + 8 + extension.size();
    });
  };
  for (const char* icon : kIcons) {
    EXPECT_EQ(count_named(icon, ".png"), 1) << icon;
  }
  for (const auto& [name, extension] :
       std::array<std::pair<const char*, const char*>, 6>{{{"main", ".js"},
                                                           {"main", ".css"},
                                                           {"chat", ".js"},
                                                           {"chat-dock", ".js"},
                                                           {"chat-dock", ".css"},
                                                           {"FSEX300", ".ttf"}}})
    EXPECT_EQ(count_named(name, extension), 1) << name << extension;
  for (const auto& asset : table.list()) {
    if (!asset.path.ends_with(".png")) continue;
    const auto picture = table.get(asset.path);
    ASSERT_TRUE(picture.has_value()) << asset.path;
    // A stream 4 bytes longer than the picture is the stored layout, 3 header bytes and 1 closing
    // byte, so no PNG is recompressed.
    EXPECT_EQ(picture->size() + 4, asset.stored.size()) << "stored as it is: " << asset.path;
    // The PNG signature starts with 0x89 'P', and a picture must be longer than the 8-byte
    // signature.
    EXPECT_TRUE(picture->size() > 8 && (*picture)[0] == 0x89 && (*picture)[1] == 'P') << asset.path;
  }
}

// A table of hand-made streams: a compressed page, a stored icon, a stream that does not decode.
class FixtureTable : public testing::Test {
 protected:
  // Members are initialised in declaration order. The streams are built from page_text and png,
  // and table from files, pages and shell_hashes, so these declarations must stay above the ones
  // that use them.
  const std::string page_text = "<!doctype html><title>fixture</title>";
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3};
  // Dereferences the result at once, so the fixture assumes that compressing this short text
  // succeeds.
  const std::vector<std::uint8_t> page_stream =
      *brotli_compress(std::vector<std::uint8_t>(page_text.begin(), page_text.end()));
  const std::vector<std::uint8_t> png_stream = brotli_store(png);
  // Three bytes that get() must report as Corrupt.
  const std::vector<std::uint8_t> broken_stream{0x1b, 0x03, 0x00};
  const std::array<std::string_view, 2> page_hashes{"'sha256-page1'", "'sha256-page2'"};
  const std::array<std::string_view, 3> shell_hashes{"'sha256-a'", "'sha256-b'", "'sha256-c'"};
  // Listed in path order, as the embedded table is.
  const std::array<EmbeddedAsset, 3> files{{
      {"/a.html", "text/html", page_stream},
      {"/assets/broken.js", "text/javascript", broken_stream},
      {"/assets/icon.png", "image/png", png_stream},
  }};
  // "/b.html" has a page entry with no hashes and no file in the table.
  const std::array<PageScriptHashes, 2> pages{{{"/a.html", page_hashes}, {"/b.html", {}}}};
  const AssetTable table{files, pages, shell_hashes};
};

TEST_F(FixtureTable, StoredIconIsThePngAfterTheThreeHeaderBytes) {
  const auto icon = table.get("/assets/icon.png");
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(*icon, png);
  // The decoded icon is the stored stream minus 4 bytes.
  EXPECT_EQ(icon->size(), table.find("/assets/icon.png")->stored.size() - 4);
  // The PNG's bytes sit in the stream unchanged from offset 3.
  EXPECT_TRUE(std::equal(icon->begin(), icon->end(), png_stream.begin() + 3));
}

TEST_F(FixtureTable, StreamThatDoesNotDecodeGivesNothing) {
  EXPECT_NE(table.find("/assets/broken.js"), nullptr);
  // find still returns the entry; only decoding it fails. So being present and being decodable are
  // checked separately.
  EXPECT_EQ(table.get("/assets/broken.js"), std::unexpected(AssetError::Corrupt));
  EXPECT_EQ(describe(AssetError::Corrupt), "stored asset does not decode");
  EXPECT_EQ(describe(AssetError::NotFound), "no such asset");
}

TEST_F(FixtureTable, ScriptHashesAreTheShellsFollowedByThePages) {
  const std::vector<std::string> shell{"'sha256-a'", "'sha256-b'", "'sha256-c'"};
  auto with_page = shell;
  with_page.insert(with_page.end(), {"'sha256-page1'", "'sha256-page2'"});
  // The shell's hashes come first and the page's are appended in their given order.
  EXPECT_EQ(table.script_hashes("/a.html"), with_page);
  EXPECT_EQ(table.script_hashes("/b.html"), shell);
  EXPECT_EQ(table.script_hashes("/c.html"), shell);
  // Page lookup is case-sensitive: "/A.html" falls back to the shell list, like a page with no
  // entry.
  EXPECT_EQ(table.script_hashes("/A.html"), shell);
}

TEST_F(FixtureTable, NeighboursOfAnAbsentPathAreNeverReturned) {
  const auto page = table.get("/a.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(std::string(page->begin(), page->end()), page_text);
  // These paths neighbour real keys: prefixes, longer or shorter extensions, the folder itself, a
  // path that is only in the page list, and one that sorts after every entry. None may return a
  // nearby asset.
  for (const char* path : {"/", "/a.htm", "/a.html5", "/assets/", "/assets/icon.pn", "/b.html", "/zzz"})
    EXPECT_EQ(table.get(path), std::unexpected(AssetError::NotFound)) << path;
}

TEST(ContentType, ByExtension) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"/index.html", "text/html"},
      {"/assets/main-Bh6vmSTn.js", "text/javascript"},
      {"/assets/main-CqowsEkX.css", "text/css"},
      {"/assets/FSEX300-C16VDDoP.ttf", "font/ttf"},
      {"/assets/fly-CgAYz0yL.png", "image/png"},
      {"/assets/logo.svg", "image/svg+xml"},
      {"/assets/a.woff2", "font/woff2"},
      {"/assets/data.json", "application/json"},
      {"/assets/archive.tar.gz", "application/octet-stream"},
      {"/assets.d/README", "application/octet-stream"},
      {"/assets/noextension", "application/octet-stream"},
      {"/assets/.html", "text/html"},
      {"/INDEX.HTML", "application/octet-stream"},
  };
  // Only the text after the last dot counts. "archive.tar.gz" is octet-stream, a dot in a folder
  // name gives no type, ".html" alone is HTML, and upper-case extensions match nothing.
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_of(path), type) << path;
  // PNG and woff2 count as already compressed; js and ttf do not.
  EXPECT_TRUE(is_precompressed("/assets/fly.png"));
  EXPECT_TRUE(is_precompressed("/assets/a.woff2"));
  EXPECT_FALSE(is_precompressed("/assets/main.js"));
  EXPECT_FALSE(is_precompressed("/assets/font.ttf"));
}

} // namespace
} // namespace quorath
