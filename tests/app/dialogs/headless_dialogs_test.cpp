// The five file-dialog commands end to end: the real program in headless mode, where each
// dialog is a line on its output and the test answers it on its input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/json_value.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/small_tmpfs.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;

// Reads the whole file in binary mode, so bytes such as \0 or \xff come back unchanged.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates any missing parent folders first, so tests can drop files deep in the data tree. The
// temporary stream is flushed and closed at the end of the statement, before the client reads the
// file.
void write_whole(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives every path below root, recursively, as a sorted set. An absent root gives an empty set
// instead of making the iterator fail. Comparing two snapshots shows whether anything was created
// or removed.
std::set<fs::path> tree(const fs::path& root) {
  std::set<fs::path> found;
  if (fs::exists(root))
    for (const auto& entry : fs::recursive_directory_iterator(root)) found.insert(entry.path());
  return found;
}

// Each test gets its own temporary root and a fresh headless client. The test talks to the client
// in JSON lines: calls carry an id, dialogs come back as lines with a "dialog" id, and the test
// answers them with "dialogAnswer".
class HeadlessDialogs : public ::testing::Test {
 protected:
  HeadlessDialogs() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern string
    // must be writable and must end in those six characters.
    std::string pattern = (fs::temp_directory_path() / "quorath-dialogs-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    // XDG_DATA_HOME is set before the child starts, so the client inherits it and keeps its data
    // under data(). A start failure is recorded as a test failure and leaves m_client empty.
    auto started = ChildProcess::start(QUORATH_CLIENT_PATH, {"--headless"});
    if (!started)
      ADD_FAILURE() << started.error();
    else
      m_client = std::move(*started);
  }
  // Closing the client's input first lets it see end of input and exit, so wait does not hang. The
  // temporary root is removed afterwards in every case; a test that resets m_client itself skips
  // the first step.
  ~HeadlessDialogs() override {
    if (m_client) {
      m_client->close_input();
      m_client->wait();
    }
    fs::remove_all(m_root);
  }

  // This is the client's own data folder under the XDG root. The export tests store maps below it
  // as maps/<world>/<name>.json.
  fs::path data() const { return m_root / "data" / "com.quorath.client"; }
  // This is where a test pretends the user picked a file. The folder is not created here, so tests
  // create it or write a file into it first.
  fs::path chosen(std::string_view name) const { return m_root / "chosen" / name; }

  // Each request is one dumped JSON line. A failed write is a fatal failure, which returns from
  // this helper only, not from the calling test.
  void send(const JsonValue& line) { ASSERT_TRUE(m_client->write_line(line.dump())); }
  // The arguments default to an empty object, which commands without parameters accept.
  void call(int id, std::string_view command, const JsonValue& args = JsonValue::object()) {
    send({{"id", id}, {"cmd", command}, {"args", args}});
  }
  // A null path answers the dialog as cancelled; a text answers it with the chosen location.
  void answer(int id, const JsonValue& path) { send({{"dialogAnswer", id}, {"path", path}}); }
  // The next output line, exactly as written.
  std::string next() { return m_client->read_line().value_or("<no line>"); }
  // Runs one call whose dialog the test answers with `path` (null cancels); gives the answer line.
  std::string through_dialog(int id, std::string_view command, const JsonValue& args, const JsonValue& path) {
    call(id, command, args);
    const JsonValue dialog = JsonValue::parse(next(), nullptr, false);
    // The dialog line must carry the call's id. The answer is still sent when it does not, so the
    // client is not left waiting and the test can go on.
    EXPECT_EQ(dialog.value("dialog", -1), id) << dialog;
    answer(id, path);
    // After the answer, the next line is the call's own reply, either ok or err.
    return next();
  }

  fs::path m_root;
  std::unique_ptr<ChildProcess> m_client;
};

// Cancelling each of the five dialogs must answer ok:null and leave the file tree exactly as it
// was. The dialog ids count from 1 because the same id numbers the calls. Each expected dialog
// line fixes the kind, the filter and the default name byte for byte.
TEST_F(HeadlessDialogs, EachCommandShowsItsDialogAndACancelTouchesNothing) {
  struct Case {
    const char* command;
    JsonValue args;
    std::string dialog;
  };
  const Case cases[] = {
      {"list_import", JsonValue::object(),
       R"({"dialog":1,"kind":"open","filter":{"name":"Triggers and aliases","extensions":["triggers","mct","mca","mci","mcl"]},"defaultName":null})"},
      {"list_export",
       {{"data", {65, 66}}, {"fileName", "mine.triggers"}},
       R"({"dialog":2,"kind":"save","filter":{"name":"Triggers and aliases","extensions":["triggers"]},"defaultName":"mine.triggers"})"},
      {"import_pick", JsonValue::object(),
       R"({"dialog":3,"kind":"open","filter":{"name":"Quorath Client settings","extensions":["quorath"]},"defaultName":null})"},
      {"export_all",
       {{"export", {{"sections", JsonValue::object()}}}, {"fileName", "all.quorath"}},
       R"({"dialog":4,"kind":"save","filter":{"name":"Quorath Client settings","extensions":["quorath"]},"defaultName":"all.quorath"})"},
      {"pick_sound", JsonValue::object(),
       R"({"dialog":5,"kind":"open","filter":{"name":"Sounds","extensions":["wav","mp3","ogg","flac","m4a"]},"defaultName":null})"},
  };
  // Once a first call is answered the program's start-up (the fonts folder) is behind it.
  call(0, "platform");
  EXPECT_EQ(next(), R"({"id":0,"ok":"linux"})");
  const std::set<fs::path> before = tree(m_root);
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    call(id, c.command, c.args);
    EXPECT_EQ(next(), c.dialog) << c.command;
    answer(id, nullptr);
    EXPECT_EQ(next(), R"({"id":)" + std::to_string(id) + R"(,"ok":null})") << c.command;
  }
  // Whole trees are compared, so a cancelled export that wrote even an empty file, or removed one,
  // would show here.
  EXPECT_EQ(tree(m_root), before) << "a cancelled dialog created, wrote or removed something";
}

// Only files named <something>.json directly inside a world folder become maps, keyed "world/name"
// without the extension. The wrong names, plain.json at the top of maps, an unparsable file, and
// names that are not UTF-8 are all left out. A symlinked world folder is followed, and the
// document's stale maps section is replaced.
TEST_F(HeadlessDialogs, ExportCarriesEveryStoredMapAndImportReadsItBack) {
  const fs::path arena = data() / "maps" / "arena";
  write_whole(arena / "a.json", R"({"rooms": [1, 2], "name": "A"})");
  // Each of these holds valid JSON, so only its name keeps it out of the export.
  for (const char* skipped : {"b.JSON", ".json", "c.txt", "notes", "a.json5", "Hero.json.tmp"})
    write_whole(arena / skipped, R"({"skipped":true})");
  // A .json file whose contents do not parse is left out rather than failing the export.
  write_whole(arena / "broken.json", "{not json");
  write_whole(data() / "maps" / "Old World" / "my map.json", "[]");
  write_whole(data() / "maps" / "plain.json", R"({"not":"a world"})");
  write_whole(data() / "maps" / std::string("caf\xe9") / "x.json", "1"); // a world name that is not UTF-8
  // A file name that is not UTF-8 is left out in the same way as the world name above.
  write_whole(data() / "maps" / "zone" / std::string("\xff.json"), "2");
  write_whole(m_root / "elsewhere" / "Hero_2.json", R"({"linked":true})");
  // The world folder is a symlink to a folder outside the data tree, and its map still appears as
  // "linked/Hero_2".
  fs::create_directory_symlink(m_root / "elsewhere", data() / "maps" / "linked");

  // Sections other than maps pass through untouched, while the stale maps object is replaced.
  const JsonValue document =
      JsonValue::parse(R"({"version":3,"sections":{"z":1,"maps":{"stale":true},"a":{}}})");
  const std::string written = chosen("all.quorath").string();
  fs::create_directories(m_root / "chosen");
  // The export answers with the chosen path itself, dumped as a JSON string.
  EXPECT_EQ(through_dialog(1, "export_all", {{"export", document}, {"fileName", "all.quorath"}}, written),
            R"({"id":1,"ok":)" + JsonValue(written).dump() + "}");
  // The file is written with two-space indents, keys in sorted order and no trailing newline.
  const std::string expected = R"({
  "sections": {
    "a": {},
    "maps": {
      "Old World/my map": [],
      "arena/a": {
        "name": "A",
        "rooms": [
          1,
          2
        ]
      },
      "linked/Hero_2": {
        "linked": true
      }
    },
    "z": 1
  },
  "version": 3
})";
  EXPECT_EQ(read_whole(written), expected);

  // Importing the same file answers with its parsed document, which the reply shows in compact
  // form.
  EXPECT_EQ(through_dialog(2, "import_pick", JsonValue::object(), written),
            R"({"id":2,"ok":)" + JsonValue::parse(expected).dump() + "}");
}

// With no maps folder the export still adds an empty maps object. It only reads, so the folder is
// not created.
TEST_F(HeadlessDialogs, WithoutAMapsFolderTheExportHoldsAnEmptyMapsObject) {
  const std::string written = chosen("empty.quorath").string();
  fs::create_directories(m_root / "chosen");
  EXPECT_EQ(through_dialog(1, "export_all",
                           {{"export", {{"sections", JsonValue::object()}}}, {"fileName", "e"}}, written),
            R"({"id":1,"ok":)" + JsonValue(written).dump() + "}");
  EXPECT_EQ(read_whole(written), "{\n  \"sections\": {\n    \"maps\": {}\n  }\n}");
  EXPECT_FALSE(fs::exists(data() / "maps")) << "the export created the maps folder";
}

// Each failing case is answered with err right after the call, with no dialog line in between,
// because next() reads that line as the reply. The cases run in order against one client, and the
// arrange steps build on each other. The folder named x.json stays in place for the fourth case.
// The fifth case clears maps and writes a bad map. The sixth keeps that bad map, so reading fails
// first even though its document is null.
TEST_F(HeadlessDialogs, ExportFailuresAreAnsweredBeforeAnyDialog) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    JsonValue document;
    std::string answer;
  };
  const JsonValue good = {{"sections", JsonValue::object()}};
  const Case cases[] = {
      {"no sections", [] {}, JsonValue::object(), "export without sections"},
      {"sections an array", [] {}, {{"sections", JsonValue::array()}}, "export without sections"},
      {"a null document", [] {}, nullptr, "export without sections"},
      {"a folder named like a map", [&] { fs::create_directories(data() / "maps" / "w" / "x.json"); }, good,
       "Is a directory (os error 21)"},
      {"a map that is not UTF-8",
       [&] {
         // The folder named like a map is removed first; otherwise its read error would be the
         // answer instead.
         fs::remove_all(data() / "maps");
         write_whole(data() / "maps" / "w" / "latin.json", "\"caf\xe9\"");
       },
       good, "stream did not contain valid UTF-8"},
      {"a read failure comes before the sections test", [] {}, nullptr, "stream did not contain valid UTF-8"},
  };
  int id = 0;
  for (const Case& c : cases) {
    c.arrange();
    // ++id inside the call numbers the calls 1 to 6, matching the expected replies.
    call(++id, "export_all", {{"export", c.document}, {"fileName", "x.quorath"}});
    EXPECT_EQ(next(), R"({"id":)" + std::to_string(id) + R"(,"err":)" + JsonValue(c.answer).dump() + "}")
        << c.name;
  }
}

// A world folder with no permissions stops the export with the OS error instead of being skipped.
// Root can list it anyway, so the test is skipped when run as root.
TEST_F(HeadlessDialogs, AWorldFolderThatCannotBeListedEndsTheExport) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
  fs::create_directories(data() / "maps" / "locked");
  fs::permissions(data() / "maps" / "locked", fs::perms::none);
  call(1, "export_all", {{"export", {{"sections", JsonValue::object()}}}, {"fileName", "x.quorath"}});
  EXPECT_EQ(next(), R"~({"id":1,"err":"Permission denied (os error 13)"})~");
  // Permissions are restored so that the fixture's remove_all can delete the folder.
  fs::permissions(data() / "maps" / "locked", fs::perms::owner_all);
}

// List files travel as arrays of byte values in both directions. An empty file gives an empty
// array, bytes above 127 come as plain numbers, and a missing file answers with the OS error.
TEST_F(HeadlessDialogs, ListsGoBetweenFilesAndThePageByteForByte) {
  write_whole(chosen("t.triggers"), "");
  write_whole(chosen("latin.mct"), std::string("a\xe9\xff", 3));
  EXPECT_EQ(through_dialog(1, "list_import", JsonValue::object(), chosen("t.triggers").string()),
            R"({"id":1,"ok":["t.triggers",[]]})");
  EXPECT_EQ(through_dialog(2, "list_import", JsonValue::object(), chosen("latin.mct").string()),
            R"({"id":2,"ok":["latin.mct",[97,233,255]]})");
  EXPECT_EQ(through_dialog(3, "list_import", JsonValue::object(), chosen("gone.mca").string()),
            R"~({"id":3,"err":"No such file or directory (os error 2)"})~");

  const std::string target = chosen("out.triggers").string();
  // The old contents are longer than the new list, so the exact comparison below also shows the
  // file was truncated rather than partly overwritten.
  write_whole(target, "an older, longer list");
  EXPECT_EQ(
      through_dialog(4, "list_export", {{"data", {0, 1, 255, 10}}, {"fileName", "out.triggers"}}, target),
      R"({"id":4,"ok":)" + JsonValue(target).dump() + "}");
  // The explicit length of 4 keeps the leading \0 in the expected string.
  EXPECT_EQ(read_whole(target), std::string("\0\1\xff\n", 4));
  // Choosing a folder rather than a file fails with the OS error.
  EXPECT_EQ(through_dialog(5, "list_export", {{"data", JsonValue::array()}, {"fileName", "x"}},
                           (m_root / "chosen").string()),
            R"~({"id":5,"err":"Is a directory (os error 21)"})~");
}

// Any single JSON value counts, even a bare number with spaces around it. Empty input, two values,
// and bytes that are not UTF-8 are refused, with the parser's or the reader's text.
TEST_F(HeadlessDialogs, ImportAnswersAnyOneJsonDocumentAndRefusesTheRest) {
  write_whole(chosen("42.quorath"), " 42 ");
  write_whole(chosen("empty.quorath"), "");
  write_whole(chosen("two.quorath"), "{} {}");
  write_whole(chosen("latin.quorath"), "\"caf\xe9\"");
  struct Case {
    const char* file;
    std::string answer;
  };
  const Case cases[] = {
      {"42.quorath", R"("ok":42)"},
      {"empty.quorath",
       R"("err":"not an Quorath Client export: EOF while parsing a value at line 1 column 1")"},
      {"two.quorath", R"("err":"not an Quorath Client export: trailing characters at line 1 column 4")"},
      {"latin.quorath", R"("err":"stream did not contain valid UTF-8")"},
      {"missing.quorath", R"~("err":"No such file or directory (os error 2)")~"},
  };
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    EXPECT_EQ(through_dialog(id, "import_pick", JsonValue::object(), chosen(c.file).string()),
              R"({"id":)" + std::to_string(id) + "," + c.answer + "}")
        << c.file;
  }
}

TEST_F(HeadlessDialogs, ImportRefusesDeepHugeOutOfRangeAndNonRegularFilesWithAClearText) {
  // With 70,000 open brackets the parser's depth limit is hit long before the end, so the reported
  // column is tiny next to the file's length.
  write_whole(chosen("deep.quorath"), std::string(70'000, '[') + std::string(70'000, ']'));
  // (16 << 20) is 16,777,216 bytes, or 16 MiB. This file is "[" plus 16,777,215 spaces plus "]",
  // 16,777,217 bytes in all, one over the limit. The next file is exactly 16,777,216 bytes and is
  // still read.
  write_whole(chosen("huge.quorath"), "[" + std::string((16 << 20) - 1, ' ') + "]");
  write_whole(chosen("fits.quorath"), "[" + std::string((16 << 20) - 2, ' ') + "]");
  write_whole(chosen("range.quorath"), R"({"x":1e999})");
  // The length of 15 keeps the \0 and the bytes after it. The parser stops at the NUL, at column
  // 8, and reports trailing characters.
  write_whole(chosen("nul.quorath"), std::string("{\"a\":1}\0garbage", 15));
  // FIFOs serve as files that are not regular. The answer has to come without reading, since
  // opening a FIFO for reading blocks until a writer appears.
  ASSERT_EQ(::mkfifo(chosen("pipe.quorath").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(chosen("pipe.triggers").c_str(), 0600), 0);
  struct Case {
    const char* command;
    const char* file;
    std::string answer;
  };
  const Case cases[] = {
      {"import_pick", "deep.quorath",
       R"("err":"not an Quorath Client export: recursion limit exceeded at line 1 column 132")"},
      {"import_pick", "huge.quorath", R"("err":"the file is larger than 16 MiB")"},
      {"import_pick", "fits.quorath", R"("ok":[])"},
      {"import_pick", "range.quorath",
       R"("err":"not an Quorath Client export: number out of range at line 1 column 10")"},
      {"import_pick", "nul.quorath",
       R"("err":"not an Quorath Client export: trailing characters at line 1 column 8")"},
      {"import_pick", "pipe.quorath", R"("err":"not a regular file")"},
      {"list_import", "pipe.triggers", R"("err":"not a regular file")"},
  };
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    EXPECT_EQ(through_dialog(id, c.command, JsonValue::object(), chosen(c.file).string()),
              R"({"id":)" + std::to_string(id) + "," + c.answer + "}")
        << c.file;
  }
}

// Maps are written compactly inside the indented export. Indented at two spaces per level, the
// 8,000-deep map would take about 2 × 8,000², roughly 128 million bytes, against the 64 KiB bound
// checked below.
TEST_F(HeadlessDialogs, AnExportGrowsWithItsMapsNotWithTheSquareOfTheirDepth) {
  // 16 KB nested 8,000 deep: written indented, it would take 2 bytes per level on every line.
  write_whole(data() / "maps" / "deep" / "Hero.json", std::string(8'000, '[') + std::string(8'000, ']'));
  // The deepest map that can be stored goes out and comes back.
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  write_whole(data() / "maps" / "arena" / "Hero.json", deepest);
  const std::string written = chosen("all.quorath").string();
  fs::create_directories(m_root / "chosen");
  EXPECT_EQ(through_dialog(1, "export_all",
                           {{"export", {{"sections", JsonValue::object()}}}, {"fileName", "a"}}, written),
            R"({"id":1,"ok":)" + JsonValue(written).dump() + "}");
  EXPECT_LT(fs::file_size(written), 64U * 1024);
  const std::string imported = through_dialog(2, "import_pick", JsonValue::object(), written);
  // Only arena/Hero comes back, with its 128 levels intact; the 8,000-deep map is not in the
  // imported document.
  EXPECT_EQ(imported, R"({"id":2,"ok":{"sections":{"maps":{"arena/Hero":)" + deepest + "}}}}");
}

// On a small tmpfs, a failed export or list export must leave the old 700 KiB file unchanged and
// no stray file behind. A later export that fits replaces the contents and keeps the file's 0600
// mode. Mounting needs root, so the test is skipped otherwise.
TEST_F(HeadlessDialogs, OnAFullDiskAnExportKeepsTheOldFileByteForByte) {
  test_support::SmallTmpfs device(1024);
  if (!device.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path target = device.path() / "settings.quorath";
  const std::string old(700 * 1024, 'o');
  write_whole(target, old);
  ::chmod(target.c_str(), 0600);
  // 1,100 KiB of notes cannot be written while the old 700 KiB file is kept, so the write runs out
  // of space.
  const JsonValue large = {{"sections", {{"notes", std::string(1100 * 1024, 'n')}}}};
  EXPECT_EQ(through_dialog(1, "export_all", {{"export", large}, {"fileName", "s"}}, target.string()),
            R"~({"id":1,"err":"No space left on device (os error 28)"})~");
  EXPECT_EQ(read_whole(target), old);
  EXPECT_EQ(through_dialog(2, "list_export", {{"data", std::vector<int>(1100 * 1024, 65)}, {"fileName", "s"}},
                           target.string()),
            R"~({"id":2,"err":"No space left on device (os error 28)"})~");
  EXPECT_EQ(read_whole(target), old);
  // Only the target remains, so any scratch file used for the write was removed after the failure.
  EXPECT_EQ(tree(device.path()), std::set<fs::path>{target});

  // Too little room for a second copy, enough for the new contents in place.
  const JsonValue fits = {{"sections", {{"notes", std::string(800 * 1024, 'n')}}}};
  EXPECT_EQ(through_dialog(3, "export_all", {{"export", fits}, {"fileName", "s"}}, target.string()),
            R"({"id":3,"ok":)" + JsonValue(target.string()).dump() + "}");
  JsonValue exported = fits;
  exported["sections"]["maps"] = JsonValue::object();
  // The written text is the document plus an empty maps object, indented by two spaces as dump(2)
  // gives it.
  EXPECT_EQ(read_whole(target), exported.dump(2));
  EXPECT_EQ(tree(device.path()), std::set<fs::path>{target});
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mode set with chmod above survives the rewrite; the 07777 mask drops the file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0600U);
}

// The path is returned as given, even though it does not exist and its extension is outside the
// dialog's filter.
TEST_F(HeadlessDialogs, ASoundIsAnsweredByItsPathWithoutBeingOpened) {
  EXPECT_EQ(through_dialog(1, "pick_sound", JsonValue::object(), "/no/such/bell.aiff"),
            R"({"id":1,"ok":"/no/such/bell.aiff"})");
}

// Argument checks run before any dialog line, so each call's very next line is its err reply. The
// texts name the missing key, the out-of-range byte 256, and raw bytes sent where the export
// object was expected.
TEST_F(HeadlessDialogs, ArgumentErrorsComeBeforeTheDialog) {
  call(1, "list_export", {{"fileName", "x.triggers"}});
  EXPECT_EQ(next(), R"({"id":1,"err":"command `list_export` is missing required key `data`"})");
  call(2, "export_all", {{"export", {{"sections", JsonValue::object()}}}});
  EXPECT_EQ(next(), R"({"id":2,"err":"command `export_all` is missing required key `fileName`"})");
  call(3, "list_export", {{"data", {256}}, {"fileName", "x"}});
  EXPECT_EQ(
      next(),
      R"({"id":3,"err":"invalid argument `data` of command `list_export`: invalid value: integer `256`, expected u8"})");
  // This request carries "bytes" instead of "args".
  send({{"id", 4}, {"cmd", "export_all"}, {"bytes", ""}});
  EXPECT_EQ(
      next(),
      R"({"id":4,"err":"command `export_all` received raw bytes where the argument `export` was expected"})");
}

// Two dialogs can wait at once. Answers are matched to calls by id, checked for shape, and each
// can be used only once.
TEST_F(HeadlessDialogs, DialogAnswersAreCheckedAndMatchedToTheirCalls) {
  call(7, "pick_sound");
  call(8, "import_pick");
  // The two dialog lines may come in either order, so they are compared as a set.
  std::set<std::string> shown{JsonValue::parse(next())["dialog"].dump(),
                              JsonValue::parse(next())["dialog"].dump()};
  EXPECT_EQ(shown, (std::set<std::string>{"7", "8"}));

  // A malformed or unmatched answer gets id null, since it belongs to no call, and the two dialogs
  // keep waiting.
  answer(9, "/x.wav");
  EXPECT_EQ(next(), R"({"id":null,"err":"invalid request: no dialog of call 9 is waiting"})");
  send({{"dialogAnswer", "7"}, {"path", "/x.wav"}});
  EXPECT_EQ(next(), R"({"id":null,"err":"invalid request: `dialogAnswer` must be an integer"})");
  send({{"dialogAnswer", 7}});
  EXPECT_EQ(next(), R"({"id":null,"err":"invalid request: `path` must be a text or null"})");
  send({{"dialogAnswer", 7}, {"path", 5}});
  EXPECT_EQ(next(), R"({"id":null,"err":"invalid request: `path` must be a text or null"})");

  // Answered in the other order than shown.
  answer(8, "relative/settings.quorath");
  // A relative path is refused for that call only, which ends it with err.
  EXPECT_EQ(
      next(),
      R"({"id":8,"err":"the chosen location is not an absolute file path: relative/settings.quorath"})");
  answer(7, "/sounds/x.wav");
  EXPECT_EQ(next(), R"({"id":7,"ok":"/sounds/x.wav"})");
  // A second answer to the same id finds nothing waiting.
  answer(7, "/sounds/x.wav");
  EXPECT_EQ(next(), R"({"id":null,"err":"invalid request: no dialog of call 7 is waiting"})");
}

// Closing the client's input answers both waiting dialogs as cancelled, in either order, and the
// client then exits with status 0.
TEST_F(HeadlessDialogs, EndOfInputCancelsEveryWaitingDialog) {
  call(1, "pick_sound");
  call(2, "list_export", {{"data", {1}}, {"fileName", "x.triggers"}});
  next();
  next();
  m_client->close_input();
  std::set<std::string> answers{next(), next()};
  EXPECT_EQ(answers, (std::set<std::string>{R"({"id":1,"ok":null})", R"({"id":2,"ok":null})"}));
  EXPECT_EQ(m_client->wait(), 0);
  // Resetting m_client keeps the fixture's destructor from closing and waiting on the finished
  // client again.
  m_client.reset();
}

} // namespace
} // namespace quorath
