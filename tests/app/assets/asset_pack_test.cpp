// The build tool that packs the page's output folder into the program's source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder in the temp directory, named by process id, and the tool is run on
// it.
class AssetPack : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("asset-pack-" + std::to_string(::getpid()));
    // Clears anything left by an earlier run with the same process id before the dist tree is
    // made.
    fs::remove_all(root);
    fs::create_directories(root / "dist" / "assets" / "nested");
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const fs::path& relative, const std::string& bytes) const {
    std::ofstream(root / "dist" / relative, std::ios::binary) << bytes;
  }

  // Runs the tool; its messages go to a file so the test can read them.
  int pack(const std::string& arguments) const {
    // QUORATH_ASSET_PACK is the tool's path. Arguments go through the shell, so callers
    // single-quote the paths. Stderr is overwritten on each call, so a check reads only the latest
    // run.
    const auto command =
        std::string(QUORATH_ASSET_PACK) + " " + arguments + " 2>'" + (root / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    // -1 stands for a run that did not exit normally, such as one killed by a signal, so it cannot
    // be mistaken for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root;
};

TEST_F(AssetPack, WritesEveryFileSortedUnderItsAbsolutePath) {
  write("index.html", "<!doctype html>");
  write("chat.html", "<!doctype html>");
  write("assets/main-x.js", "console.log(1)");
  write("assets/nested/b.css", "body{}");
  write("assets/icon.png", std::string(100, 'p'));
  const auto out = root / "embedded.cpp";
  ASSERT_EQ(pack("'" + (root / "dist").string() + "' '" + out.string() + "'"), 0)
      << read(root / "stderr.txt");
  const auto source = read(out);

  // Entries in byte-wise path order, each with its content type.
  const std::vector<std::string> entries{
      "{\"/assets/icon.png\", \"image/png\", kStored0}",
      "{\"/assets/main-x.js\", \"text/javascript\", kStored1}",
      "{\"/assets/nested/b.css\", \"text/css\", kStored2}",
      "{\"/chat.html\", \"text/html\", kStored3}",
      "{\"/index.html\", \"text/html\", kStored4}",
  };
  // Each search starts where the last entry was found, so the entries must appear in the listed
  // order and not just somewhere in the source.
  std::size_t at = 0;
  for (const auto& entry : entries) {
    const auto found = source.find(entry, at);
    ASSERT_NE(found, std::string::npos) << entry;
    at = found;
  }
  // The icon is stored as it is: 4 bytes more than the file.
  EXPECT_NE(source.find("std::array<std::uint8_t, 104> kStored0"), std::string::npos);
  // Each HTML page has a script-hash list of its own, empty.
  EXPECT_NE(source.find("std::array<PageScriptHashes, 2> kPages{{\n    {\"/chat.html\", {}},\n    "
                        "{\"/index.html\", {}},\n}};"),
            std::string::npos);
  // No ".tmp" file may be left beside the output after a successful run.
  EXPECT_FALSE(fs::exists(fs::path(out).concat(".tmp")));
}

TEST_F(AssetPack, FailuresExitWithAMessage) {
  const auto dist = "'" + (root / "dist").string() + "'";
  // The cases are no arguments, one argument, a dist folder that does not exist, and an output
  // inside a missing folder. Each must exit with 1 and print its message after the tool's name.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "usage: quorath_asset_pack <dist folder> <output .cpp>"},
      {dist, "usage: quorath_asset_pack <dist folder> <output .cpp>"},
      {"'" + (root / "missing").string() + "' '" + (root / "x.cpp").string() + "'", "not a folder: "},
      {dist + " '" + (root / "no-such-folder" / "x.cpp").string() + "'", "cannot write "},
  };
  for (const auto& [arguments, message] : cases) {
    // stderr.txt is rewritten by each pack call, so the search sees only this case's messages.
    EXPECT_EQ(pack(arguments), 1) << arguments;
    EXPECT_NE(read(root / "stderr.txt").find("quorath_asset_pack: " + message), std::string::npos)
        << arguments << ": " << read(root / "stderr.txt");
  }
}

} // namespace
} // namespace quorath
