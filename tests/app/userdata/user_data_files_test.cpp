#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/dispatch/dispatch.hpp"
#include "app/userdata/user_data_files.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

class UserDataFiles : public ::testing::Test {
 protected:
  UserDataFiles() {
    std::string pattern = (fs::temp_directory_path() / "quorath-userdata-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    m_data = m_root / "com.quorath.client";
    m_bridge.shell->data_dir = m_data;
  }
  ~UserDataFiles() override { fs::remove_all(m_root); }

  // Runs one command through the dispatcher and gives its single answer.
  CommandAnswer run(const std::string& command, std::string_view payload = "{}") {
    testing::FakeBridge bridge;
    bridge.shell = m_bridge.shell;
    bridge.page = std::make_shared<testing::FakePage>(bridge.shell, bridge.recorder);
    EXPECT_TRUE(dispatch_command(bridge.call(command, JsonValue::parse(payload)))) << command;
    auto answers = bridge.recorder->answers();
    EXPECT_EQ(answers.size(), 1U) << command;
    return answers.empty() ? CommandAnswer::none() : answers[0];
  }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  static void write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path m_root;
  fs::path m_data;
  testing::FakeBridge m_bridge;
};

TEST_F(UserDataFiles, MissingDocumentsAnswerNullAndLeaveTheFolderCreated) {
  EXPECT_EQ(run("load_settings"), CommandAnswer::null());
  EXPECT_TRUE(fs::is_directory(m_data));
  EXPECT_EQ(run("load_triggers"), CommandAnswer::null());
}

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
  EXPECT_FALSE(fs::exists(m_data / "maps" / "are.na"));
  EXPECT_FALSE(fs::exists(m_data / "maps" / ".." / "hero.json"));
}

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
  EXPECT_EQ(contents(m_data / "settings.json.tmp"), "{\n  \"new\": true\n}");

  // The next successful save truncates the sibling and moves it over the target.
  fs::remove_all(m_data / "settings.json");
  write(m_data / "settings.json", "\"previous\"");
  EXPECT_EQ(run("save_settings", R"({"settings":[]})"), CommandAnswer::null());
  EXPECT_EQ(contents(m_data / "settings.json"), "[]");
  EXPECT_FALSE(fs::exists(m_data / "settings.json.tmp"));
}

TEST_F(UserDataFiles, AFolderThatCannotBeMadeOrFoundAnswersItsError) {
  write(m_data, "a file where the folder should be");
  EXPECT_EQ(run("load_settings"), CommandAnswer::error("File exists (os error 17)"));
  EXPECT_EQ(run("save_map", R"({"world":"a","character":"b","map":1})"),
            CommandAnswer::error("Not a directory (os error 20)"));
  m_bridge.shell->data_dir.reset();
  EXPECT_EQ(run("load_triggers"), CommandAnswer::error("unknown path"));
  EXPECT_EQ(run("fonts_dir"), CommandAnswer::error("unknown path"));
  EXPECT_EQ(run("delete_map", R"({"world":"a","character":"b"})"), CommandAnswer::error("unknown path"));
}

TEST_F(UserDataFiles, SoundsAreReadRawWhenTheirExtensionIsASoundOne) {
  write(m_root / "BELL.WAV", std::string("RIFF\0\xff", 6));
  write(m_root / "x.Flac", "fLaC");
  EXPECT_EQ(run("read_sound", JsonValue{{"path", (m_root / "BELL.WAV").string()}}.dump()),
            CommandAnswer::raw_bytes({'R', 'I', 'F', 'F', 0, 0xff}));
  EXPECT_EQ(run("read_sound", JsonValue{{"path", (m_root / "x.Flac").string()}}.dump()),
            CommandAnswer::raw_bytes({'f', 'L', 'a', 'C'}));
  for (std::string refused : {"x.wav.txt", ".wav", "x.", "x.aiff", "x", "dir/..", "", "a.wav/..", "x.wa"}) {
    std::string path = (m_root / refused).string();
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

TEST_F(UserDataFiles, FontsFolderIsCreatedAndAnsweredTheSameEachTime) {
  auto expected = CommandAnswer::json(JsonValue((m_data / "fonts").string()));
  EXPECT_EQ(run("fonts_dir"), expected);
  EXPECT_TRUE(fs::is_directory(m_data / "fonts"));
  EXPECT_EQ(run("fonts_dir"), expected);
}

TEST(TempJsonPath, ReplacesTheLastExtension) {
  EXPECT_EQ(temp_json_path("/d/settings.json"), "/d/settings.json.tmp");
  EXPECT_EQ(temp_json_path("/d/Hero.json"), "/d/Hero.json.tmp");
  EXPECT_EQ(temp_json_path("/d/archive.tar.gz"), "/d/archive.tar.json.tmp");
  EXPECT_EQ(temp_json_path("/d/noext"), "/d/noext.json.tmp");
  EXPECT_EQ(temp_json_path("/d/.hidden"), "/d/.hidden.json.tmp");
}

} // namespace
} // namespace quorath
