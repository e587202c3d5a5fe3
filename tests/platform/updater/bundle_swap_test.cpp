// Replacing an installed bundle: the new one in place, or the old one whole after any failure,
// with no folder left beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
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

class BundleSwap : public ::testing::Test {
 protected:
  BundleSwap() : m_root("quorath-swap"), m_bundle(m_root.path() / "Quorath") {
    fs::create_directory(m_bundle);
    std::ofstream(m_bundle / "quorath-client") << "old program";
    fs::permissions(m_bundle / "quorath-client", fs::perms(0755));
    std::ofstream(m_bundle / "old-only.txt") << "old";
    fs::permissions(m_bundle, fs::perms(0755));
  }

  void expect_old_bundle_whole() const {
    EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "old program");
    EXPECT_EQ(test_support::file_text(m_bundle / "old-only.txt"), "old");
    expect_nothing_beside();
  }
  void expect_nothing_beside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_root.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Quorath"});
  }

  // Runs the replacement in a child process changed by `prepare` (privileges, limits), and
  // gives its error text, or "" on success.
  template <typename Prepare>
  std::string replace_in_child(const std::vector<std::uint8_t>& archive, Prepare prepare) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_ends[0]);
      prepare();
      auto replaced = replace_bundle(archive, m_bundle, "quorath-client");
      const std::string text = replaced ? "" : replaced.error();
      (void)!::write(pipe_ends[1], text.data(), text.size());
      ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipe_ends[0]);
    ::waitpid(pid, nullptr, 0);
    return text;
  }

  test_support::TempFolder m_root;
  fs::path m_bundle;
};

std::vector<std::uint8_t> new_bundle(std::string program = "new program") {
  return test_support::make_tar_gz({
      TarEntry::file("quorath-client", std::move(program), 0755),
      TarEntry::file("quorath-client.desktop", "[Desktop Entry]\n", 0644),
  });
}

TEST_F(BundleSwap, NewBundleTakesThePlaceOfTheOld) {
  auto replaced = replace_bundle(new_bundle(), m_bundle, "quorath-client");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client"), "new program");
  EXPECT_TRUE(fs::exists(m_bundle / "quorath-client.desktop"));
  EXPECT_FALSE(fs::exists(m_bundle / "old-only.txt"));
  EXPECT_EQ(fs::status(m_bundle).permissions() & fs::perms::all, fs::perms(0755));
  expect_nothing_beside();
}

TEST_F(BundleSwap, ARefusedArchiveLeavesTheInstalledBundleWhole) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> archive;
    std::string expected;
  };
  const std::vector<Row> rows{
      {"path traversal",
       test_support::make_tar_gz(
           {TarEntry::file("quorath-client", "new", 0755), TarEntry::file("../escaped", "x")}),
       "a path with a `..` component"},
      {"escaping symlink",
       test_support::make_tar_gz(
           {TarEntry::file("quorath-client", "new", 0755), TarEntry::symlink("s", "../..")}),
       "a link that leaves the bundle"},
      {"no program", test_support::make_tar_gz({TarEntry::file("readme", "x")}),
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
  const std::string_view programs[] = {"quorath-client", "quorath-client-desktop"};
  auto refused = replace_bundle(new_bundle(), m_bundle, programs);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The update archive holds no program `quorath-client-desktop` at its root");
  expect_old_bundle_whole();

  auto replaced = replace_bundle(test_support::make_tar_gz({
                                     TarEntry::file("quorath-client", "new program", 0755),
                                     TarEntry::file("quorath-client-desktop", "new windowed program", 0755),
                                 }),
                                 m_bundle, programs);
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(test_support::file_text(m_bundle / "quorath-client-desktop"), "new windowed program");
}

TEST_F(BundleSwap, AFolderThatIsNotWritableIsAClearError) {
  fs::permissions(m_root.path(), fs::perms(0755));
  std::string text = replace_in_child(new_bundle(), [this] {
    // Root writes anywhere; the check is made as an ordinary user.
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    } else {
      fs::permissions(m_root.path(), fs::perms(0555));
    }
  });
  fs::permissions(m_root.path(), fs::perms(0755));
  EXPECT_TRUE(text.starts_with("The application folder is not writable: " + m_root.path().string())) << text;
  expect_old_bundle_whole();
}

TEST_F(BundleSwap, AWriteThatFailsMidwayLeavesTheInstalledBundleWhole) {
  // A file-size limit makes the unpacking fail as a full disk would, part-way through a file.
  std::string text = replace_in_child(new_bundle(std::string(64 * 1024, 'p')), [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_TRUE(text.starts_with("Could not write the update")) << text;
  expect_old_bundle_whole();
}

TEST_F(BundleSwap, ABundleWithoutAParentFolderHasNoExtractPath) {
  auto replaced = replace_bundle(new_bundle(), fs::path(), "quorath-client");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Failed to determine updater package extract path.");
}

} // namespace
} // namespace quorath
