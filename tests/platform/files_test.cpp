/*
 * Tests the file helpers: errors carry the system's message with its error number and a not_found
 * flag, text reads check UTF-8, and writes, renames, removals and listings behave as expected.
 * Further tests cover limits on user-chosen reads, refusal of paths holding a NUL byte, and the
 * replace operations that swap a whole file in through a sibling or rewrite it in place when the
 * device is short of room. TempFolder and ScopedEnv give each test a private folder and restore
 * the environment when the scope ends. The full-device tests need a small tmpfs and skip
 * themselves when it cannot be mounted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include "platform/files/app_data_folder.hpp"
#include "platform/files/file_io.hpp"
#include "tests/support/small_tmpfs.hpp"

namespace quorath {
namespace {

// Owns a unique folder under the system temp directory. mkdtemp replaces the XXXXXX in the pattern
// buffer itself, and the folder is removed with everything inside it when the object is destroyed.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorath-files-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // Restores owner permissions first, so a test that left the folder unreadable or unwritable
    // does not stop its removal. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Sets or unsets one environment variable for a scope and puts back the earlier value, or its
// absence, on destruction. Only the name pointer is kept, so it must outlive the object, as string
// literals do.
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

// os_error_text appends the number in parentheses after the system's message for that errno. A
// missing file sets not_found, while reading a folder as a file fails with a different error that
// leaves not_found false.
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

// create_folders succeeds on a folder that already exists. read_file_text refuses bytes that are
// not valid UTF-8, although read_file_bytes returns them unchanged. Removing a file a second time
// reports not_found, and creating folders under a regular file fails with "Not a directory".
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
  // y.json was removed just above, and a path that goes through the now-missing y.json and back up
  // with ".." is still accepted.
  EXPECT_EQ(create_folders(nested / "y.json" / "..").has_value(), true);
  ASSERT_TRUE(write_file(nested / "plain", std::string_view("")));
  EXPECT_EQ(create_folders(nested / "plain" / "sub").error().text, "Not a directory (os error 20)");
}

TEST(FileIo, WritesWithAndWithoutSyncAndReportsAFullDevice) {
  TempFolder folder;
  // Both sync modes write the same contents and both surface the device's refusal, so choosing no
  // sync does not hide a failed write.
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

// Names come back as raw bytes, including one that is not valid UTF-8, and links are listed
// whether or not their target exists. The order is not fixed, so the names are sorted before
// comparing. is_folder follows links, so the folder link counts as a folder and the dangling one
// does not.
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

// A fixed marker stands in for an unreadable file, so a failed read shows up as a mismatch rather
// than throwing.
std::string contents(const std::filesystem::path& path) {
  return read_file_text(path).value_or("<unreadable>");
}

// Sorts the listing so comparisons do not depend on the order entries come back in, and a failed
// listing becomes a marker entry.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  auto names = list_folder(folder).value_or(std::vector<std::string>{"<unlistable>"});
  std::sort(names.begin(), names.end());
  return names;
}

// System calls take NUL-terminated strings and would stop at the NUL, acting on the existing
// "passwd" file instead of the full path. Each helper must refuse such a path with
// nul_in_path_text, and the final check shows the prefix file was left untouched.
TEST(FileIo, PathsHoldingANulByteAreRefusedBeforeTheSystemSeesThem) {
  TempFolder folder;
  ASSERT_TRUE(write_file(folder.path() / "passwd", std::string_view("secret")));
  // The explicit length of 5 keeps the NUL and ".wav" in the string; a plain literal would end at
  // the NUL.
  const std::filesystem::path sound = (folder.path() / "passwd").string() + std::string("\0.wav", 5);
  const std::string refused(nul_in_path_text);
  EXPECT_EQ(read_file_bytes(sound).error().text, refused);
  EXPECT_EQ(read_file_text(sound).error().text, refused);
  EXPECT_EQ(write_file(sound, std::string_view("x")).error().text, refused);
  EXPECT_EQ(replace_file(sound, "x").error().text, refused);
  EXPECT_EQ(replace_through_sibling(sound, sound.string() + ".tmp", "x").error().text, refused);
  EXPECT_EQ(remove_file(sound).error().text, refused);
  EXPECT_EQ(rename_over(folder.path() / "passwd", sound).error().text, refused);
  EXPECT_EQ(list_folder(folder.path().string() + std::string("\0x", 2)).error().text, refused);
  EXPECT_EQ(create_folders(folder.path().string() + std::string("/a\0b", 4)).error().text, refused);
  EXPECT_EQ(contents(folder.path() / "passwd"), "secret");
}

// With regular_only set, a FIFO and a character device are refused as "not a regular file" before
// any read, and a folder gives the system's own error.
TEST(FileIo, AUserChosenReadRefusesPipesAndFoldersAndFilesPastItsLimit) {
  TempFolder folder;
  const auto pipe = folder.path() / "bell.wav";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // No writer ever opens the pipe: a blocking open would never return.
  const ReadLimits user_file{.regular_only = true};
  EXPECT_EQ(read_file_bytes(pipe, user_file).error().text, "not a regular file");
  EXPECT_EQ(read_file_bytes("/dev/zero", user_file).error().text, "not a regular file");
  EXPECT_EQ(read_file_bytes(folder.path(), user_file).error().text, "Is a directory (os error 21)");

  const auto file = folder.path() / "x.quorath";
  // The file is 1 << 20 = 1048576 bytes. A limit of 1048575 refuses it, and a limit of exactly
  // 1048576 reads it, so the limit is inclusive.
  ASSERT_TRUE(write_file(file, std::string(1 << 20, 'a')));
  EXPECT_EQ(read_file_text(file, {.max_bytes = (1 << 20) - 1}).error().text,
            "the file is larger than 1048575 bytes");
  EXPECT_EQ(read_file_text(file, {.max_bytes = 1 << 20}).value().size(), std::size_t{1} << 20);
  // A device reports no size: the limit holds as it is read.
  EXPECT_EQ(read_file_bytes("/dev/zero", {.max_bytes = 1 << 20}).error().text,
            "the file is larger than 1 MiB");
}

// A link planted at the sibling's name is not followed. The file it points to keeps its bytes, the
// target ends up a regular file rather than a link, and no sibling remains afterward.
TEST(FileIo, ASiblingNeverFollowsALinkPlantedInItsPlace) {
  TempFolder folder;
  const auto target = folder.path() / "settings.json";
  const auto temporary = folder.path() / "settings.json.tmp";
  const auto elsewhere = folder.path() / "elsewhere";
  ASSERT_TRUE(write_file(elsewhere, std::string_view("not yours")));
  std::filesystem::create_symlink(elsewhere, temporary);
  ASSERT_TRUE(replace_through_sibling(target, temporary, "{}"));
  EXPECT_EQ(contents(elsewhere), "not yours");
  EXPECT_EQ(contents(target), "{}");
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));

  // A sibling left by a failed write is taken again.
  ASSERT_TRUE(write_file(temporary, std::string_view("stale and longer")));
  ASSERT_TRUE(replace_through_sibling(target, temporary, "[]"));
  EXPECT_EQ(contents(target), "[]");
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"elsewhere", "settings.json"}));
}

// replace_file keeps the old file's permission bits (0640 here). Through a link it writes the
// link's target and leaves the link itself in place. It also creates a file that did not exist,
// but it fails with the system's error when the parent folder is missing.
TEST(FileIo, AChosenFileIsReplacedWholeKeepingItsModeAndItsLink) {
  TempFolder folder;
  const auto target = folder.path() / "backup.quorath";
  ASSERT_TRUE(write_file(target, std::string_view("old")));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(replace_file(target, "new"));
  EXPECT_EQ(contents(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);

  const auto link = folder.path() / "link.quorath";
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(replace_file(link, "through the link"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(target), "through the link");

  ASSERT_TRUE(replace_file(folder.path() / "fresh.quorath", "made"));
  EXPECT_EQ(contents(folder.path() / "fresh.quorath"), "made");
  EXPECT_EQ(names_in(folder.path()),
            (std::vector<std::string>{"backup.quorath", "fresh.quorath", "link.quorath"}));
  EXPECT_EQ(replace_file(folder.path() / "no" / "such.quorath", "x").error().text,
            "No such file or directory (os error 2)");
}

TEST(FileIo, OnAFullDeviceAChosenFileKeepsItsOldBytesAndNoTemporaryIsLeft) {
  // Each scenario leaves a single name in the folder, so a failed or in-place replace never leaves
  // a temporary file behind.
  test_support::SmallTmpfs device(1024);
  if (!device.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const auto target = device.path() / "export.quorath";
  const std::string old(700 * 1024, 'o');
  ASSERT_TRUE(write_file(target, old));

  // Neither a second copy nor the larger contents in place fit: nothing changes.
  const auto too_large = replace_file(target, std::string(1100 * 1024, 'n'));
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().text, "No space left on device (os error 28)");
  EXPECT_EQ(contents(target), old);
  EXPECT_EQ(names_in(device.path()), std::vector<std::string>{"export.quorath"});

  // A second copy does not fit, but the new contents fit in place once reserved.
  const std::string larger(900 * 1024, 'n');
  // 900 KiB fit once the old file's space is reused in place, and shrinking to 100 KiB afterward
  // must leave exactly the smaller contents.
  auto replaced = replace_file(target, larger);
  ASSERT_TRUE(replaced) << replaced.error().text;
  EXPECT_EQ(contents(target), larger);
  const std::string smaller(100 * 1024, 's');
  ASSERT_TRUE(replace_file(target, smaller));
  EXPECT_EQ(contents(target), smaller);
  EXPECT_EQ(names_in(device.path()), std::vector<std::string>{"export.quorath"});

  // A new file that does not fit is not left behind half written.
  EXPECT_FALSE(replace_file(device.path() / "new.quorath", std::string(1000 * 1024, 'x')));
  EXPECT_EQ(names_in(device.path()), std::vector<std::string>{"export.quorath"});
}

TEST(FileIo, WhereTheFolderCannotTakeASiblingTheFileIsRewrittenInPlace) {
  // Two files in all: the export and its folder's own entry leave no room for a sibling.
  test_support::SmallTmpfs device(1024, 2);
  if (!device.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const auto target = device.path() / "export.quorath";
  ASSERT_TRUE(write_file(target, std::string_view("old contents")));
  ASSERT_TRUE(replace_file(target, "new"));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(names_in(device.path()), std::vector<std::string>{"export.quorath"});
}

TEST(FileIo, AListingTheSystemBreaksOffIsAnErrorNotAShorterList) {
  TempFolder folder;
  std::ofstream(folder.path() / "a.json") << "1";
  // A descriptor that only names the folder: every read of its entries fails.
  const int named_only = ::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(named_only, 0);
  auto listed = list_folder(named_only);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().text, "Bad file descriptor (os error 9)");
  EXPECT_EQ(list_folder(folder.path()).value(), std::vector<std::string>{"a.json"});
}

// An absolute XDG_DATA_HOME is used as given. A relative value is ignored in favor of
// HOME/.local/share, which is also used when the variable is unset. Within each block, home is
// restored before data because the objects are destroyed in reverse order.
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
