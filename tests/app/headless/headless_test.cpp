/*
 * Runs the built client binary with --headless as a child process and checks its line protocol.
 * Each input line is a JSON request with id, cmd and either args or base64 bytes. Each answer is
 * one JSON line carrying ok, bytes or err. run_headless writes all input, closes the pipe and
 * collects the output until exit, and a fixture supplies a temporary data home. Other tests cover
 * empty input, the absence of desktop toolkit libraries in the process, and the base64 helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/bridge/base64.hpp"
#include "base/json_value.hpp"
#include "tests/support/child_process.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  std::vector<std::string> lines;
  // status stays -1 when run_headless returns early because a pipe could not be made.
  int status{-1};
};

// Starts the real program with --headless, writes `input`, closes its standard input and reads
// every output line until it exits.
ProgramRun run_headless(const std::string& input, const fs::path& data_home) {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return {};
  pid_t pid = ::fork();
  // In the child, standard input and output are tied to the pipes and the data home is pointed at
  // the test folder. Exit code 127 marks a failed exec.
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    ::execl(QUORATH_CLIENT_PATH, QUORATH_CLIENT_PATH, "--headless", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  // Writes until done or until a write fails. Closing the write end afterwards is what lets the
  // program see end of input.
  std::size_t written = 0;
  while (written < input.size()) {
    ssize_t n = ::write(to_child[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(to_child[1]);
  // read returns 0 only once the child has closed its standard output, so this collects everything
  // the program wrote.
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(from_child[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(n));
  ::close(from_child[0]);
  ProgramRun run;
  ::waitpid(pid, &run.status, 0);
  // Splits on newlines. A trailing newline adds no empty line, and an unterminated last line still
  // counts: "a\nb" gives a and b, "a\n" gives only a.
  for (std::size_t start = 0; start < output.size();) {
    auto end = output.find('\n', start);
    run.lines.push_back(output.substr(start, end - start));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return run;
}

class Headless : public ::testing::Test {
 protected:
  Headless() {
    std::string pattern = (fs::temp_directory_path() / "quorath-headless-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
  }
  ~Headless() override { fs::remove_all(m_root); }
  fs::path m_root;
};

TEST_F(Headless, AnswersEachCallOnALineAndExitsAtEndOfInput) {
  // The length is given explicitly so that the embedded NUL byte is kept in the file.
  std::ofstream(m_root / "ding.wav", std::ios::binary) << std::string("RI\0\xff", 4);
  std::string sound = (m_root / "ding.wav").string();
  // These lines test several rules: command names are case-sensitive, a blank line gets no answer,
  // bad requests still get an error line, and the final line is answered without a line break.
  std::string input = R"({"id":1,"cmd":"platform"})"
                      "\n"
                      R"({"id":2,"cmd":"Platform","args":{}})"
                      "\n"
                      "\n"
                      R"({"id":3,"cmd":"read_sound","args":{"path":")" +
                      sound +
                      "\"}}\n"
                      R"({"id":4,"cmd":"read_sound","bytes":"AAEC"})"
                      "\n"
                      R"({"id":5,"cmd":"save_settings","args":{"settings":{"b":1,"a":2}}})"
                      "\n"
                      R"({"id":6,"cmd":"load_settings"})"
                      "\n"
                      R"({"id":7,"cmd":"set_translucent","args":{"enabled":true}})"
                      "\n"
                      R"({"id":8,"cmd":"set_translucent","args":[]})"
                      "\n"
                      "not json\n"
                      R"({"cmd":"platform"})"
                      "\n"
                      R"({"id":9})"
                      "\n"
                      R"({"id":10,"cmd":"read_sound","bytes":"A"})"
                      "\n"
                      R"({"id":11,"cmd":"is_dev_build","args":{},"bytes":""})"
                      "\n"
                      R"({"id":12,"cmd":"system_beep"})"; // no final line break
  ProgramRun run = run_headless(input, m_root / "data");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  // A missing or unreadable id is answered as null. Settings come back in sorted key order, not
  // the order sent. Giving both args and bytes is refused even when bytes is empty.
  const std::vector<std::string> expected{
      R"({"id":1,"ok":"linux"})",
      R"({"id":2,"err":"command `Platform` not found"})",
      R"({"id":3,"bytes":")" + base64_encode(std::vector<std::uint8_t>{'R', 'I', 0, 0xff}) + "\"}",
      R"({"id":4,"err":"command `read_sound` received raw bytes where the argument `path` was expected"})",
      R"({"id":5,"ok":null})",
      R"({"id":6,"ok":{"a":2,"b":1}})",
      R"({"id":7,"ok":null})",
      R"({"id":8,"err":"command `set_translucent` is missing required key `enabled`"})",
      R"({"id":null,"err":"invalid request: not a JSON object"})",
      R"({"id":null,"err":"invalid request: `id` must be an integer"})",
      R"({"id":9,"err":"invalid request: `cmd` must be a string"})",
      R"({"id":10,"err":"invalid request: `bytes` must be base64 text"})",
      R"({"id":11,"err":"invalid request: give `args` or `bytes`, not both"})",
      R"({"id":12,"ok":false})",
  };
  EXPECT_EQ(run.lines, expected);
  // The settings file lands under the application folder inside XDG_DATA_HOME.
  EXPECT_TRUE(fs::exists(m_root / "data" / "com.quorath.client" / "settings.json"));
}

TEST_F(Headless, EmptyInputEndsAtOnce) {
  ProgramRun run = run_headless("", m_root / "data");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_TRUE(run.lines.empty());
}

// The desktop toolkit is tens of megabytes of libraries; a headless run must not map any of them.
TEST_F(Headless, LoadsNoToolkitLibrary) {
  ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
  // One round trip proves the program is up and serving before its memory maps are read.
  auto child = test_support::ChildProcess::start(QUORATH_CLIENT_PATH, {"--headless"});
  ASSERT_TRUE(child.has_value()) << child.error();
  ASSERT_TRUE((*child)->write_line(R"({"id":1,"cmd":"platform"})"));
  EXPECT_EQ((*child)->read_line(), R"({"id":1,"ok":"linux"})");
  std::ifstream maps("/proc/" + std::to_string((*child)->pid()) + "/maps");
  ASSERT_TRUE(maps.is_open());
  std::size_t mapped_libraries = 0;
  for (std::string line; std::getline(maps, line);) {
    // Any shared-object line is counted, so a nonzero count shows the maps file was really read.
    if (line.find(".so") != std::string::npos) ++mapped_libraries;
    for (const char* toolkit : {"libgtk-3", "libgdk-3", "libwebkit2gtk", "libjavascriptcoregtk"})
      EXPECT_EQ(line.find(toolkit), std::string::npos) << line;
  }
  EXPECT_GT(mapped_libraries, 0u); // the maps were read at all
  (*child)->close_input();
  EXPECT_EQ((*child)->wait(), 0);
}

TEST(Base64, RoundTripsAndRefusesMalformedText) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The cases cover every padding length and bytes above 0x7f.
  const Case cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(base64_encode(bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), bytes) << c.text;
  }
  // These are refused: a wrong length, too little or too much padding, data after padding, a
  // non-alphabet character, padding at the start and two joined blocks.
  for (const char* bad : {"A", "Zg=", "Z===", "Zg=a", "Zm9v!A==", "=AAA", "Zg==Zg=="})
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

} // namespace
} // namespace quorath
