#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "platform/files/app_data_folder.hpp"
#include "platform/files/file_io.hpp"

namespace quorath {
namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorath-files-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(FileIo, OsErrorsReadLikeThePlatformsMessages) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
  TempFolder folder;
  auto missing = read_file_bytes(folder.path() / "missing.wav");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().not_found);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");
  auto folder_as_file = read_file_text(folder.path());
  ASSERT_FALSE(folder_as_file);
  EXPECT_EQ(folder_as_file.error().text, "Is a directory (os error 21)");
  EXPECT_FALSE(folder_as_file.error().not_found);
}

TEST(FileIo, Utf8CheckFollowsTheStandard) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"caf\xE9", false},          // Latin-1
      {"\xC0\xAF", false},         // overlong
      {"\xED\xA0\x80", false},     // surrogate
      {"\xF4\x90\x80\x80", false}, // above U+10FFFF
      {"\xE2\x82", false},         // cut short
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(FileIo, WritesReadsRenamesAndRemoves) {
  TempFolder folder;
  auto nested = folder.path() / "a" / "b";
  ASSERT_TRUE(create_folders(nested));
  ASSERT_TRUE(create_folders(nested)); // an existing folder is no error
  auto file = nested / "x.json";
  ASSERT_TRUE(write_file(file, std::string_view("caf\xC3\xA9")));
  EXPECT_EQ(read_file_text(file).value(), "caf\xC3\xA9");
  ASSERT_TRUE(write_file(file, std::string_view("caf\xE9")));
  EXPECT_EQ(read_file_text(file).error().text, "stream did not contain valid UTF-8");
  EXPECT_EQ(read_file_bytes(file).value(), (std::vector<std::uint8_t>{'c', 'a', 'f', 0xE9}));
  ASSERT_TRUE(rename_over(file, nested / "y.json"));
  EXPECT_TRUE(read_file_bytes(file).error().not_found);
  ASSERT_TRUE(remove_file(nested / "y.json"));
  EXPECT_TRUE(remove_file(nested / "y.json").error().not_found);
  EXPECT_EQ(create_folders(nested / "y.json" / "..").has_value(), true);
  ASSERT_TRUE(write_file(nested / "plain", std::string_view("")));
  EXPECT_EQ(create_folders(nested / "plain" / "sub").error().text, "Not a directory (os error 20)");
}

TEST(FileIo, WritesWithAndWithoutSyncAndReportsAFullDevice) {
  TempFolder folder;
  for (FileSync sync : {FileSync::none, FileSync::before_return}) {
    auto file = folder.path() / "settings.json.tmp";
    ASSERT_TRUE(write_file(file, std::string_view("{\"a\":1}"), sync));
    EXPECT_EQ(read_file_text(file).value(), "{\"a\":1}");
    // A write that the device refuses is an error, never a save reported as done.
    auto full = write_file("/dev/full", std::string_view("x"), sync);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().text, "No space left on device (os error 28)");
  }
}

TEST(FileIo, ListsFolderNamesAsBytesAndTellsFoldersThroughLinks) {
  TempFolder temp;
  const std::filesystem::path& root = temp.path();
  std::filesystem::create_directory(root / "world");
  std::ofstream(root / "file.json") << "1";
  std::ofstream(root / std::string("caf\xe9")) << "";
  std::filesystem::create_directory_symlink(root / "world", root / "linked");
  std::filesystem::create_symlink(root / "gone", root / "dangling");

  auto names = list_folder(root);
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"caf\xe9", "dangling", "file.json", "linked", "world"}));
  EXPECT_TRUE(is_folder(root / "world"));
  EXPECT_TRUE(is_folder(root / "linked"));
  EXPECT_FALSE(is_folder(root / "file.json"));
  EXPECT_FALSE(is_folder(root / "dangling"));

  auto missing = list_folder(root / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");
  EXPECT_TRUE(missing.error().not_found);
  EXPECT_EQ(list_folder(root / "file.json").error().text, "Not a directory (os error 20)");
}

TEST(AppDataFolder, FollowsXdgDataHomeThenHome) {
  {
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(app_data_folder("com.quorath.client").value(), "/srv/data/com.quorath.client");
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(app_data_folder("com.quorath.client").value(), "/home/tester/.local/share/com.quorath.client");
  }
  {
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(app_data_folder("id").value(), "/home/tester/.local/share/id");
  }
}

} // namespace
} // namespace quorath
