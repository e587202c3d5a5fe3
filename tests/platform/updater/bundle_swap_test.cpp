// Replacing an installed bundle: the new one in place, or the old one whole after any failure,
// with no folder left beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/updater/bundle_swap.hpp"
#include "tests/platform/updater/test_archive.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;
using test_support::TarEntry;

// Each test gets a fresh temporary root holding one bundle folder, Quorath, with an executable
// program, one extra file and a manifest listing exactly those two names, so the folder counts as
// holding the client alone.
class BundleSwap : public ::testing::Test {
 protected:
  BundleSwap() : m_root("quorath-swap"), m_bundle(m_root.path() / "Quorath") {
    fs::create_directory(m_bundle);
    std::ofstream(m_bundle / "quorath-client") << "old program";
    fs::permissions(m_bundle / "quorath-client", fs::perms(0755));
    std::ofstream(m_bundle / "old-only.txt") << "old";
    // The manifest names the files it owns but not itself. Any file it does not list, as in the
    // notes.txt row below, is expected to make the folder ineligible.
    std::ofstream(m_bundle / "quorath-client.manifest") << "old-only.txt\nquorath-client\n";
    // This 0755 mode is what later tests expect the replaced bundle to end with.
    fs::permissions(m_bundle, fs::perms(0755));
  }

  void expect_old_bundle_whole() const {
    EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "old program");
    EXPECT_EQ(test_support::file_text(m_bundle / "old-only.txt"), "old");
    expect_nothing_beside();
  }
  // Checks only the program and that the named extras survive. Unlike expect_old_bundle_whole, it
  // allows other entries next to the bundle.
  void expect_old_bundle_whole_but_for(std::vector<std::string> others) const {
    EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "old program");
    for (const std::string& other : others) EXPECT_TRUE(fs::exists(m_root.path() / other)) << other;
  }
  // Any leftover of a swap would show up as a sibling of the bundle in the root, so a root holding
  // only "Quorath" shows nothing was left behind.
  void expect_nothing_beside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_root.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Quorath"});
  }

  // Runs the replacement in a child process changed by `prepare` (privileges, limits), and
  // gives its error text, or "" on success.
  template <typename Prepare>
  std::string replace_in_child(const std::vector<std::uint8_t>& archive, Prepare prepare) {
    return in_child(prepare, [&] { return replace_bundle(archive, m_bundle, "quorath-client"); });
  }

  template <typename Prepare, typename Work>
  std::string in_child(Prepare prepare, Work work) {
    // The work runs in a child, so changes to the user or limits never reach the test process, and
    // the child reports its error text back over this pipe.
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t pid = ::fork();
    // In the child, prepare runs before work, and an empty message means success.
    if (pid == 0) {
      ::close(pipe_ends[0]);
      prepare();
      auto done = work();
      // Only failure text is sent. The _exit that follows skips the gtest teardown and atexit
      // handlers of the forked copy of the test process.
      const std::string text = done ? "" : done.error();
      (void)!::write(pipe_ends[1], text.data(), text.size());
      ::_exit(0);
    }
    ::close(pipe_ends[1]);
    // The parent closes its write end first, so read returns 0 once the child has exited and
    // closed its own end, which ends the loop.
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipe_ends[0]);
    ::waitpid(pid, nullptr, 0);
    // waitpid reaps the child so no zombie remains. Only the text is returned, not the exit
    // status.
    return text;
  }

  test_support::TempFolder m_root;
  fs::path m_bundle;
};

// A bundle as tools/package.sh makes it: its files and their manifest, under `top` when given.
std::vector<std::uint8_t> new_bundle(std::string program = "new program", std::string top = "") {
  // With top "quorath-client-0.1.13", every entry becomes "quorath-client-0.1.13/quorath-client"
  // and so on, preceded by the folder entry itself.
  const std::string prefix = top.empty() ? "" : top + "/";
  std::vector<TarEntry> entries;
  if (!top.empty()) entries.push_back(TarEntry::folder(top));
  entries.push_back(TarEntry::file(prefix + "quorath-client", std::move(program), 0755));
  entries.push_back(TarEntry::file(prefix + "quorath-client.desktop", "[Desktop Entry]\n", 0644));
  // As in the fixture, the manifest lists the program and the desktop file but not itself.
  entries.push_back(
      TarEntry::file(prefix + "quorath-client.manifest", "quorath-client\nquorath-client.desktop\n"));
  return test_support::make_tar_gz(entries);
}

// Bytes gzip cannot make smaller, so that an archive of them unpacks to about its own size.
std::string incompressible(std::size_t size) {
  // A fixed seed gives the same bytes on every run, so the space figures in the disk tests stay
  // stable.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  // Each byte takes the low eight bits of one 32-bit draw.
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// A small tmpfs mounted on a folder for the length of a test: a disk that fills up.
class SmallDisk {
 public:
  // mount needs root. A failure is recorded rather than thrown, and tests check mounted() before
  // relying on the small size.
  SmallDisk(const fs::path& folder, std::size_t bytes) : m_folder(folder) {
    fs::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes);
    // The size option caps the tmpfs in bytes, for example size=262144 for the 256 KiB disks
    // below.
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH unmounts lazily, so the mount is released even if something inside is still open.
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  bool mounted() const { return m_mounted; }

 private:
  fs::path m_folder;
  bool m_mounted{false};
};

// The old bundle's old-only.txt must be gone afterwards: the result is the new folder, not a merge
// of both.
TEST_F(BundleSwap, NewBundleTakesThePlaceOfTheOld) {
  auto replaced = replace_bundle(new_bundle(), m_bundle, "quorath-client");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "new program");
  EXPECT_TRUE(fs::exists(m_bundle / "quorath-client.desktop"));
  EXPECT_FALSE(fs::exists(m_bundle / "old-only.txt"));
  // Only permission bits are compared, against the 0755 the fixture gave the old folder.
  EXPECT_EQ(fs::status(m_bundle).permissions() & fs::perms::all, fs::perms(0755));
  expect_nothing_beside();
}

// The single top folder is stripped. Its contents become the bundle, and its name must not appear
// inside.
TEST_F(BundleSwap, AnArchiveWithOneTopFolderGivesTheBundleItHolds) {
  auto replaced =
      replace_bundle(new_bundle("new program", "quorath-client-0.1.13"), m_bundle, "quorath-client");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "new program");
  EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client.manifest"),
            "quorath-client\nquorath-client.desktop\n");
  EXPECT_FALSE(fs::exists(m_bundle / "quorath-client-0.1.13"));
  EXPECT_EQ(fs::status(m_bundle).permissions() & fs::perms::all, fs::perms(0755));
  expect_nothing_beside();
}

// Each row adds one thing the manifest does not account for, or hides the manifest. It expects a
// refusal naming exactly that reason, with the user's data untouched.
TEST_F(BundleSwap, AFolderThatHoldsMoreThanTheClientIsNeverReplaced) {
  struct Row {
    const char* name;
    std::function<void()> change;
    std::function<void()> check_kept;
    std::string reason;
  };
  // The no-manifest row captures this by reference. It moves the manifest beside the bundle rather
  // than deleting it, so it can be put back.
  const fs::path manifest = m_bundle / "quorath-client.manifest";
  const std::vector<Row> rows{
      {"the user's own file", [this] { std::ofstream(m_bundle / "notes.txt") << "mine"; },
       [this] { EXPECT_EQ(test_support::file_text(m_bundle / "notes.txt"), "mine"); },
       "it also holds notes.txt"},
      {"the user's own folder",
       [this] {
         fs::create_directory(m_bundle / "Photos");
         std::ofstream(m_bundle / "Photos" / "cat.jpg") << "meow";
       },
       [this] { EXPECT_EQ(test_support::file_text(m_bundle / "Photos" / "cat.jpg"), "meow"); },
       "it also holds Photos"},
      {"no manifest", [&] { fs::rename(manifest, m_root.path() / "kept.manifest"); }, [] {},
       "it has no quorath-client.manifest"},
  };
  for (const Row& row : rows) {
    row.change();
    auto replaced = replace_bundle(new_bundle(), m_bundle, "quorath-client");
    ASSERT_FALSE(replaced) << row.name;
    // The whole message is compared: it names the bundle path and ends with the row's reason.
    EXPECT_EQ(replaced.error(), "The update replaces only a folder that holds the client alone, and " +
                                    m_bundle.string() + " is not one: " + row.reason)
        << row.name;
    EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "old program") << row.name;
    row.check_kept();
    // Back to the bundle alone for the next row.
    fs::remove_all(m_bundle / "notes.txt");
    fs::remove_all(m_bundle / "Photos");
    if (fs::exists(m_root.path() / "kept.manifest")) fs::rename(m_root.path() / "kept.manifest", manifest);
    expect_old_bundle_whole();
  }
}

TEST_F(BundleSwap, AnArchiveWithoutItsManifestIsRefused) {
  auto replaced = replace_bundle(test_support::make_tar_gz({TarEntry::file("quorath-client", "new", 0755)}),
                                 m_bundle, "quorath-client");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(),
            "The update archive is not a complete bundle: it has no quorath-client.manifest");
  expect_old_bundle_whole();
}

TEST_F(BundleSwap, LeftoversOfAnInterruptedInstallAreRemoved) {
  // Two planted leftovers with six-character suffixes, each holding a 4096-byte file, are expected
  // to be removed along with their contents.
  for (const char* name : {".Quorath.update-a1B2c3", ".Quorath.old-Zz9yY8"}) {
    fs::create_directory(m_root.path() / name);
    std::ofstream(m_root.path() / name / "quorath-client") << std::string(4096, 'x');
  }
  // A suffix of a different shape, and a user file that only shares the bundle name as a prefix,
  // are both expected to survive.
  fs::create_directory(m_root.path() / ".Quorath.update-notmine");
  std::ofstream(m_root.path() / "Quorath.notes") << "the user's";
  remove_stale_update_folders(m_bundle);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_root.path())) names.push_back(entry.path().filename());
  // directory_iterator order is unspecified, so names are sorted before comparing.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{".Quorath.update-notmine", "Quorath", "Quorath.notes"}));
  expect_old_bundle_whole_but_for({".Quorath.update-notmine", "Quorath.notes"});
}

// Unpack refusals and program checks alike must fail before the installed folder is touched, which
// expect_old_bundle_whole confirms after each row.
TEST_F(BundleSwap, ARefusedArchiveLeavesTheInstalledBundleWhole) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> archive;
    std::string expected;
  };
  // The no-program row still carries a manifest, so its refusal comes from the missing program. A
  // program with mode 0644 gets the same message, so the execute bit is required.
  const std::vector<Row> rows{
      {"path traversal",
       test_support::make_tar_gz(
           {TarEntry::file("quorath-client", "new", 0755), TarEntry::file("../escaped", "x")}),
       "a path with a `..` component"},
      {"escaping symlink",
       test_support::make_tar_gz(
           {TarEntry::file("quorath-client", "new", 0755), TarEntry::symlink("s", "../..")}),
       "a link that leaves the bundle"},
      {"no program",
       test_support::make_tar_gz(
           {TarEntry::file("readme", "x"), TarEntry::file("quorath-client.manifest", "readme\n")}),
       "The update archive holds no program `quorath-client` at its root"},
      {"program not executable", test_support::make_tar_gz({TarEntry::file("quorath-client", "x", 0644)}),
       "The update archive holds no program `quorath-client` at its root"},
  };
  for (const Row& row : rows) {
    auto replaced = replace_bundle(row.archive, m_bundle, "quorath-client");
    ASSERT_FALSE(replaced) << row.name;
    EXPECT_NE(replaced.error().find(row.expected), std::string::npos) << row.name << ": " << replaced.error();
    EXPECT_FALSE(fs::exists(m_root.path() / "escaped")) << row.name;
    expect_old_bundle_whole();
  }
}

TEST_F(BundleSwap, EveryProgramOfTheBundleMustBeInTheArchive) {
  // With several program names, each must sit at the archive root. The first archive has only
  // quorath-client and is refused, and the second holds both and is accepted.
  const std::string_view programs[] = {"quorath-client", "quorath-client-desktop"};
  auto refused = replace_bundle(new_bundle(), m_bundle, programs);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The update archive holds no program `quorath-client-desktop` at its root");
  expect_old_bundle_whole();

  auto replaced = replace_bundle(
      test_support::make_tar_gz({
          TarEntry::file("quorath-client", "new program", 0755),
          TarEntry::file("quorath-client-desktop", "new windowed program", 0755),
          TarEntry::file("quorath-client.manifest", "quorath-client\nquorath-client-desktop\n"),
      }),
      m_bundle, programs);
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client-desktop"), "new windowed program");
}

// Bundle at 0755 and owned by root: the child cannot write the bundle, and the error names it.
// Bundle at 0777 under a 0755 parent: the parent is named instead, so both folders must be
// writable.
TEST_F(BundleSwap, AFolderThatIsNotWritableIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to check as another user";
  struct Row {
    fs::perms bundle_mode;
    fs::path named;
  };
  for (const Row& row : {Row{fs::perms(0755), m_bundle}, Row{fs::perms(0777), m_root.path()}}) {
    // Modes are reset on each pass so a row starts from a known state.
    fs::permissions(m_root.path(), fs::perms(0755));
    fs::permissions(m_bundle, row.bundle_mode);
    // Root writes anywhere; the check is made as an ordinary user.
    std::string text = replace_in_child(new_bundle(), [] {
      // The group is changed first, because after setuid the process may no longer change its
      // group. On failure the child exits without sending text.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    });
    // Error 13 is EACCES on Linux.
    EXPECT_EQ(text, "The application folder is not writable: " + row.named.string() +
                        " (Permission denied (os error 13))");
    fs::permissions(m_bundle, fs::perms(0755));
    expect_old_bundle_whole();
  }
}

TEST_F(BundleSwap, ABundleThatDoesNotFitOnTheDiskIsRefusedBeforeUnpacking) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small disk";
  const fs::path disk = m_root.path() / "disk";
  SmallDisk small(disk, 256 * 1024);
  ASSERT_TRUE(small.mounted());
  const fs::path bundle = disk / "Quorath";
  fs::create_directory(bundle);
  std::ofstream(bundle / "quorath-client") << "old program";
  std::ofstream(bundle / "quorath-client.manifest") << "quorath-client\n";
  // About 1 MiB of incompressible program keeps the archive near its unpacked size, far beyond the
  // 256 KiB disk.
  auto replaced = replace_bundle(new_bundle(incompressible(1 << 20)), bundle, "quorath-client");
  // In decimal megabytes to one place, 2 × 1,048,576 bytes plus the entry blocks shows as 2.1 MB,
  // and a 262,144-byte disk as 0.3 MB.
  ASSERT_FALSE(replaced);
  // A mebibyte of program, a mebibyte kept spare and a block for each entry, on a disk of 256 KiB.
  EXPECT_EQ(replaced.error(), "Not enough free space for the update in " + disk.string() +
                                  ": it needs 2.1 MB and 0.3 MB are free");
  EXPECT_EQ(test_support::file_text(bundle / "quorath-client"), "old program");
  // Only the bundle remains on the disk, so the space check ran before any update folder was
  // created.
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
}

TEST_F(BundleSwap, AWriteOnAFullDiskFailsTheUnpacking) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small disk";
  const fs::path disk = m_root.path() / "disk";
  SmallDisk small(disk, 256 * 1024);
  ASSERT_TRUE(small.mounted());
  // This unpacks straight onto the full disk, outside replace_bundle and its free-space check, to
  // show that a failing write is reported with the system's ENOSPC text.
  auto unpacked = unpack_bundle_archive(new_bundle(incompressible(1 << 20)), disk);
  ASSERT_FALSE(unpacked);
  EXPECT_TRUE(unpacked.error().starts_with("Could not write the update")) << unpacked.error();
  EXPECT_NE(unpacked.error().find("No space left on device"), std::string::npos) << unpacked.error();
}

TEST_F(BundleSwap, AWriteThatFailsMidwayLeavesTheInstalledBundleWhole) {
  // A file-size limit makes the unpacking fail as a full disk would, part-way through a file.
  std::string text = replace_in_child(new_bundle(std::string(64 * 1024, 'p')), [] {
    // If SIGXFSZ were not ignored, the kernel would kill the child for exceeding the limit. With
    // it ignored, the write fails with EFBIG instead, and the unpacker can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes soft and hard, well short of the 64 KiB program, so the failure comes part-way
    // through that file.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_TRUE(text.starts_with("Could not write the update")) << text;
  expect_old_bundle_whole();
}

TEST_F(BundleSwap, ABundleWithoutAParentFolderHasNoExtractPath) {
  // An empty path has no parent folder, so there is nowhere beside the bundle to unpack into.
  auto replaced = replace_bundle(new_bundle(), fs::path(), "quorath-client");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Failed to determine updater package extract path.");
}

} // namespace
} // namespace quorath
