/*
 * Runs a program as a child with pipes on its standard input and output, and talks to it line by
 * line. write_line feeds the input. read_line and drain take complete lines from m_buffer, which
 * fill tops up from the output pipe, and both share m_searched. wait reaps the child once. The
 * destructor closes input, kills and reaps a child not yet waited for, then closes output.
 */
#include "tests/support/child_process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorath::test_support {

std::expected<std::unique_ptr<ChildProcess>, std::string> ChildProcess::start(
    const std::string& program, const std::vector<std::string>& arguments) {
  int to_child[2];
  int from_child[2];
  // Both pipes are close-on-exec. The dup2 copies on the child's descriptors 0 and 1 lose that
  // flag, so the child keeps only those.
  if (::pipe2(to_child, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  if (::pipe2(from_child, O_CLOEXEC) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int status = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // After this, the parent closes its copies of the child's pipe ends. Without that, our own open
  // write end would stop read from ever seeing end of output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (status != 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    // posix_spawn returns the error number instead of setting errno.
    return std::unexpected("cannot start " + program + ": " + std::strerror(status));
  }
  // A child that exits early must not kill us with SIGPIPE on the next write.
  std::signal(SIGPIPE, SIG_IGN);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, to_child[1], from_child[0]));
}

// A child not yet waited for is killed and reaped here, so it does not outlive the object.
ChildProcess::~ChildProcess() {
  close_input();
  if (!m_waited) {
    ::kill(m_pid, SIGKILL);
    wait();
  }
  close_output();
}

void ChildProcess::close_output() {
  if (m_output >= 0) ::close(m_output);
  m_output = -1;
}

bool ChildProcess::write_line(const std::string& line) {
  const std::string data = line + "\n";
  std::size_t done = 0;
  while (done < data.size()) {
    // A partial write resumes from `done`. After close_input, or once the child has closed its
    // end, the write fails and the result is false.
    const ssize_t n = ::write(m_input, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void ChildProcess::close_input() {
  if (m_input >= 0) ::close(m_input);
  m_input = -1;
}

bool ChildProcess::fill(std::chrono::milliseconds limit) {
  pollfd ready{m_output, POLLIN, 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(limit.count()));
  if (polled <= 0) return false;
  // As much as a full pipe holds, read straight into the buffer.
  constexpr std::size_t most = std::size_t{1} << 20;
  const std::size_t before = m_buffer.size();
  ssize_t n = 0;
  // The string grows by `most`, read fills the tail, and the size kept is what read delivered. For
  // example, 10 bytes buffered plus 300 read leave 310; end of output or an error keeps 10.
  m_buffer.resize_and_overwrite(before + most, [&](char* data, std::size_t) {
    n = ::read(m_output, data + before, most);
    return before + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
  });
  return n > 0;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (const std::size_t end = m_buffer.find('\n', m_searched); end != std::string::npos) {
      std::string line = m_buffer.substr(0, end);
      // The line break is consumed but not returned. The search mark restarts because the start of
      // the buffer moved.
      m_buffer.erase(0, end + 1);
      m_searched = 0;
      return line;
    }
    m_searched = m_buffer.size();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is recomputed each round, so many small reads still end at the one deadline.
    // Bytes after the last line break stay in the buffer.
    if (left.count() <= 0 || !fill(left)) return std::nullopt;
  }
}

std::optional<std::uint64_t> ChildProcess::peak_memory_kib() const {
  std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
  std::string key;
  while (status >> key) {
    // Each key is the first word of a status line, and VmHWM is given in kB. A child already
    // reaped has no status file, which gives nullopt.
    if (key == "VmHWM:") {
      std::uint64_t kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return std::nullopt;
}

int ChildProcess::wait() {
  // The flag is set before waiting, so a second call, or the destructor, waits no more.
  if (m_waited) return -1;
  m_waited = true;
  int status = 0;
  rusage usage{};
  while (::wait4(m_pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return -1;
  }
  m_max_rss_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace quorath::test_support
