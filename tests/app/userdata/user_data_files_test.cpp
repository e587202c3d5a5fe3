/*
 * Drives the user-data commands for settings, triggers, per-character maps, sounds and the fonts
 * folder through dispatch_command on fake bridges, whose shared shell points data_dir into a fresh
 * temporary folder. These commands answer from a separate files' lane after dispatch returns, so
 * the helpers wait on the recorder instead of reading it at once. The tests pin down the saved
 * text formats, the reader's error texts, the rule for map names, the save that writes a temporary
 * sibling and then renames it, how links and non-regular files are treated, and that answers keep
 * the order of their calls even while the lane is stalled.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "app/dispatch/dispatch.hpp"
#include "app/userdata/user_data_files.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

class UserDataFiles : public ::testing::Test {
 protected:
  // mkdtemp creates a uniquely named folder by filling in the XXXXXX in place. m_data is only a
  // path beneath it; the commands themselves must create it, as the first test checks.
  UserDataFiles() {
    std::string pattern = (fs::temp_directory_path() / "quorath-userdata-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    m_data = m_root / "com.quorath.client";
    m_bridge.shell->data_dir = m_data;
  }
  // remove_all also clears the links, the pipe and the folders that the tests plant.
  ~UserDataFiles() override { fs::remove_all(m_root); }

  // Runs one command through the dispatcher and gives its single answer.
  CommandAnswer run(const std::string& command, std::string_view payload = "{}") {
    // Each call gets its own FakeBridge and recorder but shares m_bridge.shell. A change to
    // data_dir, such as the reset in a later test, therefore reaches every command.
    testing::FakeBridge bridge;
    bridge.shell = m_bridge.shell;
    bridge.page = std::make_shared<testing::FakePage>(bridge.shell, bridge.recorder);
    EXPECT_TRUE(dispatch_command(bridge.call(command, JsonValue::parse(payload)))) << command;
    // The files' lane answers after the dispatcher has returned.
    (void)bridge.recorder->wait_for_answer();
    auto answers = bridge.recorder->answers();
    // Exactly one answer is expected per command. An empty recorder gives none, so the comparison
    // fails instead of reading past the end.
    EXPECT_EQ(answers.size(), 1U) << command;
    return answers.empty() ? CommandAnswer::none() : answers[0];
  }

  // Reads the whole file as bytes; a missing file gives an empty string.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  // Parent folders are created first, which also lets a test plant a file where a folder is
  // expected.
  static void write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path m_root;
  fs::path m_data;
  testing::FakeBridge m_bridge;
};

// A missing document answers null, not an error, and loading creates the data folder on the way.
TEST_F(UserDataFiles, MissingDocumentsAnswerNullAndLeaveTheFolderCreated) {
  EXPECT_EQ(run("load_settings"), CommandAnswer::null());
  EXPECT_TRUE(fs::is_directory(m_data));
  EXPECT_EQ(run("load_triggers"), CommandAnswer::null());
}

// Settings are saved with two-space indentation, sorted keys and no final newline, and load back
// as compact text. After the rename no `.tmp` sibling is left. A saved null is stored as the text
// null and loads back as the same null answer a missing file gives.
TEST_F(UserDataFiles, SettingsAreWrittenPrettyWithSortedKeysAndNoFinalLineBreak) {
  EXPECT_EQ(run("save_settings", R"({"settings":{"b":1,"a":[true,{}]}})"), CommandAnswer::null());
  EXPECT_EQ(contents(m_data / "settings.json"), "{\n  \"a\": [\n    true,\n    {}\n  ],\n  \"b\": 1\n}");
  EXPECT_EQ(run("load_settings"), CommandAnswer::json_text(R"({"a":[true,{}],"b":1})"));
  EXPECT_FALSE(fs::exists(m_data / "settings.json.tmp"));

  EXPECT_EQ(run("save_triggers", R"({"triggers":5})"), CommandAnswer::null());
  EXPECT_EQ(contents(m_data / "triggers.json"), "5");
  EXPECT_EQ(run("save_triggers", R"({"triggers":null})"), CommandAnswer::null());
  EXPECT_EQ(run("load_triggers"), CommandAnswer::null());
  EXPECT_EQ(contents(m_data / "triggers.json"), "null");
}

// Errors report 1-based line and column. In "{} x" column 4 is the 'x'. In the seven characters of
// "  {\"a\":" the error sits at column 8, just past the end. The last case shows that whitespace
// around one valid document is accepted and that loading re-serialises it compactly.
TEST_F(UserDataFiles, StoredFilesThatAreNotOneJsonDocumentAnswerTheReadersText) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"{} x", "trailing characters at line 1 column 4"},
      {"{\"a\":1}\n\n  ]", "trailing characters at line 3 column 3"},
      {"caf\xE9", "stream did not contain valid UTF-8"},
      {"", "EOF while parsing a value at line 1 column 1"},
      {"  {\"a\":", "EOF while parsing a value at line 1 column 8"},
  };
  for (const auto& c : cases) {
    write(m_data / "settings.json", c.bytes);
    EXPECT_EQ(run("load_settings"), CommandAnswer::error(c.expected)) << c.bytes;
  }
  write(m_data / "settings.json", " [1, 2.5, \"x\"] \n");
  EXPECT_EQ(run("load_settings"), CommandAnswer::json_text(R"([1,2.5,"x"])"));
}

// Valid names are non-empty, at most 64 characters long, and use only ASCII letters, digits, '_'
// and '-', so 65 characters, a dot, a space, a slash, non-ASCII bytes and ".." are refused.
// Invalid names are refused with the same text by load_map and delete_map. For those, the payload
// drops `map` and is reused.
TEST_F(UserDataFiles, MapNamesFollowTheRule) {
  const std::string sixty_four(64, 'w');
  struct Case {
    std::string world;
    std::string character;
    bool valid;
  };
  const Case cases[] = {
      {"arena", "Hero_2", true}, {sixty_four, "a-b", true}, {sixty_four + "w", "hero", false},
      {"", "hero", false},       {"arena", "", false},      {"are.na", "hero", false},
      {"arena", "he ro", false}, {"a/b", "hero", false},    {"arena", "h\xC3\xA9ro", false},
      {"..", "hero", false},
  };
  for (const auto& c : cases) {
    JsonValue payload{{"world", c.world}, {"character", c.character}, {"map", {{"rooms", 1}}}};
    auto answer = run("save_map", payload.dump());
    if (c.valid) {
      EXPECT_EQ(answer, CommandAnswer::null()) << c.world << "/" << c.character;
    } else {
      EXPECT_EQ(answer, CommandAnswer::error("invalid map name: " + c.world + "/" + c.character)) << c.world;
      payload.erase("map");
      EXPECT_EQ(run("load_map", payload.dump()),
                CommandAnswer::error("invalid map name: " + c.world + "/" + c.character));
      EXPECT_EQ(run("delete_map", payload.dump()),
                CommandAnswer::error("invalid map name: " + c.world + "/" + c.character));
    }
  }
  // Refused names leave nothing on disk, not even a world folder.
  EXPECT_FALSE(fs::exists(m_data / "maps" / "are.na"));
  EXPECT_FALSE(fs::exists(m_data / "maps" / ".." / "hero.json"));
}

// Maps are stored compact with sorted keys, one file per character under
// maps/<world>/<character>.json. delete_map removes the file but keeps the world folder.
TEST_F(UserDataFiles, MapsAreCompactOneFilePerCharacter) {
  EXPECT_EQ(run("save_map", R"({"world":"arena","character":"Hero","map":{"z":[1, 2],"a":"x y"}})"),
            CommandAnswer::null());
  EXPECT_EQ(contents(m_data / "maps" / "arena" / "Hero.json"), R"({"a":"x y","z":[1,2]})");
  EXPECT_EQ(run("load_map", R"({"world":"arena","character":"Hero"})"),
            CommandAnswer::json_text(R"({"a":"x y","z":[1,2]})"));
  EXPECT_EQ(run("delete_map", R"({"world":"arena","character":"Hero"})"), CommandAnswer::null());
  EXPECT_FALSE(fs::exists(m_data / "maps" / "arena" / "Hero.json"));
  EXPECT_TRUE(fs::is_directory(m_data / "maps" / "arena"));

  // Never saved: null, and the world's folder is left behind by both commands.
  EXPECT_EQ(run("load_map", R"({"world":"nowhere","character":"nobody"})"), CommandAnswer::null());
  EXPECT_TRUE(fs::is_directory(m_data / "maps" / "nowhere"));
  EXPECT_EQ(run("delete_map", R"({"world":"empty","character":"nobody"})"), CommandAnswer::null());
  EXPECT_TRUE(fs::is_directory(m_data / "maps" / "empty"));

  // A missing key is refused with a message that names both the command and the key.
  EXPECT_EQ(run("save_map", R"({"world":"arena","character":"Hero"})"),
            CommandAnswer::error("command `save_map` is missing required key `map`"));
  EXPECT_EQ(run("load_map", R"({"character":"Hero"})"),
            CommandAnswer::error("command `load_map` is missing required key `world`"));
}

TEST_F(UserDataFiles, AFailedRenameKeepsTheTargetAndLeavesTheTemporarySibling) {
  // A folder in the target's place cannot be replaced by a file: the write of the temporary
  // file succeeds, the rename fails.
  fs::create_directories(m_data / "settings.json");
  write(m_data / "settings.json" / "old", "old contents");
  EXPECT_EQ(run("save_settings", R"({"settings":{"new":true}})"),
            CommandAnswer::error("Is a directory (os error 21)"));
  EXPECT_EQ(contents(m_data / "settings.json" / "old"), "old contents");
  // The temporary sibling holds the full pretty text, showing that only the rename failed.
  EXPECT_EQ(contents(m_data / "settings.json.tmp"), "{\n  \"new\": true\n}");

  // The next successful save truncates the sibling and moves it over the target.
  fs::remove_all(m_data / "settings.json");
  // A previous regular file is replaced whole by the new save.
  write(m_data / "settings.json", "\"previous\"");
  EXPECT_EQ(run("save_settings", R"({"settings":[]})"), CommandAnswer::null());
  EXPECT_EQ(contents(m_data / "settings.json"), "[]");
  EXPECT_FALSE(fs::exists(m_data / "settings.json.tmp"));
}

TEST_F(UserDataFiles, AFolderThatCannotBeMadeOrFoundAnswersItsError) {
  // With the data path taken by a regular file, load_settings fails while creating the folder, and
  // save_map fails while going into it.
  write(m_data, "a file where the folder should be");
  EXPECT_EQ(run("load_settings"), CommandAnswer::error("File exists (os error 17)"));
  EXPECT_EQ(run("save_map", R"({"world":"a","character":"b","map":1})"),
            CommandAnswer::error("Not a directory (os error 20)"));
  // With no data_dir at all, every file command, fonts_dir included, answers "unknown path".
  m_bridge.shell->data_dir.reset();
  EXPECT_EQ(run("load_triggers"), CommandAnswer::error("unknown path"));
  EXPECT_EQ(run("fonts_dir"), CommandAnswer::error("unknown path"));
  EXPECT_EQ(run("delete_map", R"({"world":"a","character":"b"})"), CommandAnswer::error("unknown path"));
}

// The extension check ignores case, and the answer carries the raw bytes, NUL and 0xff included.
// Refused: an extension that is not last, a name that is only ".wav", an empty or partial
// extension, an extension outside the set, no extension, "..", a name ending "/.." and an empty
// path. A trailing "/" or "/." still passes has_sound_extension. A missing file passes the check
// and then fails on open.
TEST_F(UserDataFiles, SoundsAreReadRawWhenTheirExtensionIsASoundOne) {
  write(m_root / "BELL.WAV", std::string("RIFF\0\xff", 6));
  write(m_root / "x.Flac", "fLaC");
  EXPECT_EQ(run("read_sound", JsonValue{{"path", (m_root / "BELL.WAV").string()}}.dump()),
            CommandAnswer::raw_bytes({'R', 'I', 'F', 'F', 0, 0xff}));
  EXPECT_EQ(run("read_sound", JsonValue{{"path", (m_root / "x.Flac").string()}}.dump()),
            CommandAnswer::raw_bytes({'f', 'L', 'a', 'C'}));
  for (std::string refused : {"x.wav.txt", ".wav", "x.", "x.aiff", "x", "dir/..", "", "a.wav/..", "x.wa"}) {
    std::string path = (m_root / refused).string();
    // m_root / "" is m_root with a trailing separator, so the empty case is set by hand to send a
    // truly empty path.
    if (refused.empty()) path = "";
    EXPECT_EQ(run("read_sound", JsonValue{{"path", path}}.dump()),
              CommandAnswer::error("not a sound file: " + path))
        << refused;
  }
  for (std::string accepted : {"a.mp3", "b.OGG", "c.m4a", "sounds/d.wav/", "e.flac/."})
    EXPECT_TRUE(has_sound_extension(accepted)) << accepted;
  EXPECT_EQ(run("read_sound", JsonValue{{"path", (m_root / "missing.mp3").string()}}.dump()),
            CommandAnswer::error("No such file or directory (os error 2)"));
  EXPECT_EQ(run("read_sound", "{}"),
            CommandAnswer::error("command `read_sound` is missing required key `path`"));
}

// fonts_dir creates data/fonts and answers its path as a JSON string; a second call finds the
// folder and answers the same.
TEST_F(UserDataFiles, FontsFolderIsCreatedAndAnsweredTheSameEachTime) {
  auto expected = CommandAnswer::json(JsonValue((m_data / "fonts").string()));
  EXPECT_EQ(run("fonts_dir"), expected);
  EXPECT_TRUE(fs::is_directory(m_data / "fonts"));
  EXPECT_EQ(run("fonts_dir"), expected);
}

// Every case is run through all three loaders, showing they share one reader. With 200,000 '[' the
// error falls at column 129, so 128 levels of nesting are accepted. 1e999 and -1e400 are out of
// range for a double. The bytes after a NUL that follows a complete document count as trailing
// characters.
TEST_F(UserDataFiles, StoredDocumentsTooDeepOrOutOfRangeAnswerAClearError) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(200'000, '[') + std::string(200'000, ']'),
       "recursion limit exceeded at line 1 column 129"},
      {"{\n  \"volume\": 1e999\n}", "number out of range at line 2 column 17"},
      {"[-1e400]", "number out of range at line 1 column 7"},
      {std::string("{\"a\":1}\0garbage", 15), "trailing characters at line 1 column 8"},
  };
  for (const auto& c : cases) {
    write(m_data / "settings.json", c.bytes);
    EXPECT_EQ(run("load_settings"), CommandAnswer::error(c.expected)) << c.bytes.substr(0, 20);
    write(m_data / "triggers.json", c.bytes);
    EXPECT_EQ(run("load_triggers"), CommandAnswer::error(c.expected)) << c.bytes.substr(0, 20);
    write(m_data / "maps" / "arena" / "Hero.json", c.bytes);
    EXPECT_EQ(run("load_map", R"({"world":"arena","character":"Hero"})"), CommandAnswer::error(c.expected))
        << c.bytes.substr(0, 20);
  }
}

// Links planted at both `.tmp` paths are not written through. The file they point to keeps its
// bytes, and each target ends up a regular file with the new content.
TEST_F(UserDataFiles, APlantedTemporaryLinkDoesNotRedirectTheSave) {
  fs::create_directories(m_data / "maps" / "arena");
  write(m_root / "elsewhere", "not the client's");
  fs::create_symlink(m_root / "elsewhere", m_data / "settings.json.tmp");
  fs::create_symlink(m_root / "elsewhere", m_data / "maps" / "arena" / "Hero.json.tmp");
  EXPECT_EQ(run("save_settings", R"({"settings":{"a":1}})"), CommandAnswer::null());
  EXPECT_EQ(run("save_map", R"({"world":"arena","character":"Hero","map":[1]})"), CommandAnswer::null());
  EXPECT_EQ(contents(m_root / "elsewhere"), "not the client's");
  EXPECT_FALSE(fs::is_symlink(m_data / "settings.json"));
  EXPECT_EQ(contents(m_data / "settings.json"), "{\n  \"a\": 1\n}");
  EXPECT_EQ(contents(m_data / "maps" / "arena" / "Hero.json"), "[1]");
}

// A world folder that is a link is refused by all three map commands, and the file inside the
// linked folder keeps its contents.
TEST_F(UserDataFiles, AWorldFolderThatIsALinkIsNotFollowed) {
  fs::create_directories(m_root / "outside");
  fs::create_directories(m_data / "maps");
  fs::create_directory_symlink(m_root / "outside", m_data / "maps" / "arena");
  write(m_root / "outside" / "Hero.json", "[\"outside\"]");
  const CommandAnswer refused = CommandAnswer::error("Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(run("save_map", R"({"world":"arena","character":"Hero","map":[1]})"), refused);
  EXPECT_EQ(run("load_map", R"({"world":"arena","character":"Hero"})"), refused);
  EXPECT_EQ(run("delete_map", R"({"world":"arena","character":"Hero"})"), refused);
  EXPECT_EQ(contents(m_root / "outside" / "Hero.json"), "[\"outside\"]");
  EXPECT_EQ(fs::directory_iterator(m_root / "outside")->path().filename(), "Hero.json");
}

TEST_F(UserDataFiles, SoundPathsHoldingANulAndFilesThatAreNotRegularAreRefused) {
  write(m_root / "passwd", "root:x:0:0");
  // The ".wav" after the NUL would pass the extension check, but the path is refused for the NUL
  // itself.
  const std::string through_nul = (m_root / "passwd").string() + std::string("\0.wav", 5);
  EXPECT_EQ(run("read_sound", JsonValue{{"path", through_nul}}.dump()),
            CommandAnswer::error("file name contained an unexpected NUL byte"));
  // No writer ever comes: the read must not wait for one.
  const fs::path pipe = m_root / "bell.wav";
  // A FIFO named bell.wav passes the extension check and is refused as not a regular file.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(run("read_sound", JsonValue{{"path", pipe.string()}}.dump()),
            CommandAnswer::error("not a regular file"));
  // A folder with a sound extension is refused when it is read.
  fs::create_directories(m_root / "folder.ogg");
  EXPECT_EQ(run("read_sound", JsonValue{{"path", (m_root / "folder.ogg").string()}}.dump()),
            CommandAnswer::error("Is a directory (os error 21)"));
}

// A disk that stalls (a slow or sleeping drive, a busy network mount) holds the files' lane the
// way this job does: the thread that delivers page calls goes on, and the file commands answer
// once the disk does, in the order of their calls, argument refusals included.
TEST_F(UserDataFiles, AStalledDiskNeverHoldsTheThreadThatDeliversPageCalls) {
  // The first job posted to the lane blocks until the promise is set, so every file command queued
  // behind it waits.
  std::promise<void> disk;
  user_files_lane().post([stalled = disk.get_future().share()] { stalled.wait(); });
  // Each call has its own recorder, so each answer can be checked on its own.
  std::vector<testing::FakeBridge> calls(6);
  for (auto& call : calls) {
    call.shell = m_bridge.shell;
    call.page = std::make_shared<testing::FakePage>(call.shell, call.recorder);
  }
  // The third call lacks `map`, and is_dev_build needs no file; both still wait behind the stalled
  // job.
  const std::pair<const char*, const char*> sent[] = {
      {"save_settings", R"({"settings":{"n":1}})"},
      {"load_settings", "{}"},
      {"save_map", R"({"world":"arena","character":"Hero"})"},
      {"save_map", R"({"world":"arena","character":"Hero","map":[2]})"},
      {"load_map", R"({"world":"arena","character":"Hero"})"},
      {"is_dev_build", "{}"},
  };
  for (std::size_t i = 0; i < calls.size(); ++i)
    ASSERT_TRUE(dispatch_command(calls[i].call(sent[i].first, JsonValue::parse(sent[i].second))));
  // Every call has returned; the answers wait for the disk, the one that needs no file too,
  // since calls that run at once are answered in the order they came.
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_TRUE(calls[i].recorder->answers().empty()) << sent[i].first;
  // The settings file is not there yet, which proves the save itself is still queued.
  EXPECT_FALSE(fs::exists(m_data / "settings.json"));

  // Releasing the stalled job lets the queue run in order. load_settings sees {"n":1} because the
  // save before it has already run, and load_map sees [2].
  disk.set_value();
  const CommandAnswer expected[] = {
      CommandAnswer::null(),
      CommandAnswer::json_text(R"({"n":1})"),
      CommandAnswer::error("command `save_map` is missing required key `map`"),
      CommandAnswer::null(),
      CommandAnswer::json_text("[2]"),
      CommandAnswer::json_text("false"),
  };
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i].recorder->wait_for_answer(), expected[i]) << sent[i].first;
}

// 300 rounds alternate save and load on one recorder. Every seventh load lacks its keys, so its
// refusal must land between the file answers. Each valid load must see the value i saved just
// before it.
TEST_F(UserDataFiles, FileCommandsAreAnsweredInTheOrderOfTheirCalls) {
  // Answers may come from another thread; one sink records their order across all calls.
  testing::FakeBridge shared;
  shared.shell = m_bridge.shell;
  shared.page = std::make_shared<testing::FakePage>(shared.shell, shared.recorder);
  constexpr int rounds = 300;
  for (int i = 0; i < rounds; ++i) {
    ASSERT_TRUE(dispatch_command(
        shared.call("save_map", JsonValue{{"world", "arena"}, {"character", "Hero"}, {"map", i}})));
    ASSERT_TRUE(dispatch_command(
        shared.call("load_map", i % 7 == 0 ? JsonValue::object()
                                           : JsonValue{{"world", "arena"}, {"character", "Hero"}})));
  }
  std::vector<CommandAnswer> answers;
  // Polls up to 3000 times at 10 ms, about 30 seconds, until all 600 answers have arrived.
  for (int wait = 0; wait < 3000 && answers.size() < 2 * rounds; ++wait) {
    answers = shared.recorder->answers();
    if (answers.size() < 2 * rounds) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(answers.size(), std::size_t{2 * rounds});
  for (int i = 0; i < rounds; ++i) {
    EXPECT_EQ(answers[2 * i], CommandAnswer::null()) << i;
    EXPECT_EQ(answers[2 * i + 1],
              i % 7 == 0 ? CommandAnswer::error("command `load_map` is missing required key `world`")
                         : CommandAnswer::json_text(std::to_string(i)))
        << i;
  }
}

// The last extension is replaced by ".json.tmp", so archive.tar.gz becomes archive.tar.json.tmp. A
// name with no extension, ".hidden" included, just gets ".json.tmp" appended.
TEST(TempJsonPath, ReplacesTheLastExtension) {
  EXPECT_EQ(temp_json_path("/d/settings.json"), "/d/settings.json.tmp");
  EXPECT_EQ(temp_json_path("/d/Hero.json"), "/d/Hero.json.tmp");
  EXPECT_EQ(temp_json_path("/d/archive.tar.gz"), "/d/archive.tar.json.tmp");
  EXPECT_EQ(temp_json_path("/d/noext"), "/d/noext.json.tmp");
  EXPECT_EQ(temp_json_path("/d/.hidden"), "/d/.hidden.json.tmp");
}

} // namespace
} // namespace quorath
