// Unpacking update archives: a whole bundle, and every kind of hostile entry refused with
// nothing written outside the folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/updater/bundle_archive.hpp"
#include "tests/platform/updater/test_archive.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;
using test_support::TarEntry;

// Every entry here stays inside the folder once resolved: the symlink in share/ climbs one level,
// which only reaches the folder root, and the hard link names its target relative to that root, so
// the unpack is expected to succeed.
TEST(BundleArchive, UnpacksFilesFoldersAndLinksThatStayInside) {
  test_support::TempFolder root("quorath-unpack");
  const fs::path folder = root.path() / "new";
  fs::create_directory(folder);
  // The leading "./" folder entry stands for the target folder itself and has to be accepted like
  // any other folder.
  auto archive = test_support::make_tar_gz({
      TarEntry::folder("./"),
      TarEntry::file("./quorath-client", "#!/bin/sh\n", 0755),
      TarEntry::folder("share"),
      TarEntry::file("share/readme.txt", "hello", 0644),
      TarEntry::symlink("share/program", "../quorath-client"),
      TarEntry::hardlink("again", "quorath-client"),
  });
  auto unpacked = unpack_bundle_archive(archive, folder);
  ASSERT_TRUE(unpacked) << unpacked.error();
  EXPECT_EQ(test_support::file_text(folder / "quorath-client"), "#!/bin/sh\n");
  // X_OK passes only if the 0755 mode from the archive was applied to the unpacked file.
  EXPECT_EQ(::access((folder / "quorath-client").c_str(), X_OK), 0);
  EXPECT_EQ(test_support::file_text(folder / "share/readme.txt"), "hello");
  EXPECT_EQ(fs::read_symlink(folder / "share/program"), "../quorath-client");
  // equivalent compares device and inode, so this holds only if a real hard link was made rather
  // than a second copy.
  EXPECT_TRUE(fs::equivalent(folder / "again", folder / "quorath-client"));
}

TEST(BundleArchive, RefusesEveryEntryThatCouldReachOutsideOrIsNoOrdinaryFile) {
  // Each row unpacks into a fresh folder, with limits at their default value unless the row sets
  // them.
  struct Row {
    const char* name;
    std::vector<TarEntry> entries;
    std::string expected;
    ArchiveLimits limits{};
  };
  // 4096 bytes is over the 1024-byte entry cap of the oversized row. Two of them make 8192 against
  // the 6000 total of the next row, while each still fits that row's 8192 entry cap.
  const std::string big(4096, 'x');
  // ArchiveLimits fields fill in order: {1024} caps one entry, {8192, 6000} adds a total, and
  // {1024, 8192, 2} adds a count of two entries against three files. In the chained link rows,
  // "here" points at the folder itself, so "here/.." reads lexically as "." yet resolves to the
  // folder's parent. Refusing it needs every earlier link to be followed.
  const std::vector<Row> rows{
      {"absolute path",
       {TarEntry::file("/tmp/quorath-escaped", "x")},
       "an absolute path: /tmp/quorath-escaped"},
      {"dot-dot component", {TarEntry::file("sub/../../escaped", "x")}, "a path with a `..` component"},
      {"symlink out", {TarEntry::symlink("evil", "../escaped")}, "a link that leaves the bundle: evil"},
      {"absolute symlink", {TarEntry::symlink("evil", "/etc")}, "a link that leaves the bundle: evil"},
      {"symlink out through another",
       {TarEntry::symlink("here", "."), TarEntry::symlink("up", "here/..")},
       "a link that leaves the bundle: up"},
      {"file written through a link",
       {TarEntry::symlink("here", "."), TarEntry::symlink("up", "here/.."),
        TarEntry::file("up/escaped", "x")},
       "Could not write the update"},
      {"hard link out", {TarEntry::hardlink("evil", "../escaped")}, "a link that leaves the bundle: evil"},
      {"hard link to a system file", {TarEntry::hardlink("evil", "/etc/hostname")}, "a link that leaves"},
      {"fifo", {TarEntry::fifo("pipe")}, "a device, fifo or socket: pipe"},
      {"device", {TarEntry::device("null")}, "a device, fifo or socket: null"},
      {"oversized entry",
       {TarEntry::file("quorath-client", big)},
       "an oversized entry: quorath-client",
       {1024}},
      {"too much in all",
       {TarEntry::file("a", big), TarEntry::file("b", big)},
       "more data than allowed",
       {8192, 6000}},
      {"too many entries",
       {TarEntry::file("a"), TarEntry::file("b"), TarEntry::file("c")},
       "too many entries",
       {1024, 8192, 2}},
  };
  for (const Row& row : rows) {
    test_support::TempFolder root("quorath-unpack");
    const fs::path folder = root.path() / "new";
    fs::create_directory(folder);
    auto unpacked = unpack_bundle_archive(test_support::make_tar_gz(row.entries), folder, row.limits);
    ASSERT_FALSE(unpacked) << row.name;
    // Errors are matched by substring, so each row pins only the part of the message that names
    // its reason.
    EXPECT_NE(unpacked.error().find(row.expected), std::string::npos) << row.name << ": " << unpacked.error();
    // The folder's parent is where each relative escape above would land, and the absolute row
    // aims at the /tmp path, so both must stay absent whatever error was given.
    EXPECT_FALSE(fs::exists(root.path() / "escaped")) << row.name;
    EXPECT_FALSE(fs::exists("/tmp/quorath-escaped")) << row.name;
  }
}

TEST(BundleArchive, BytesThatAreNoTarGzAreRefused) {
  test_support::TempFolder root("quorath-unpack");
  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'};
  // Eight plain ASCII bytes carry no gzip header, so the refusal comes from the format check
  // rather than from any entry rule.
  auto unpacked = unpack_bundle_archive(garbage, root.path());
  ASSERT_FALSE(unpacked);
  EXPECT_TRUE(unpacked.error().starts_with("The update archive is not a gzip-compressed tar archive"))
      << unpacked.error();
}

} // namespace
} // namespace quorath
