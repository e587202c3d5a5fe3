#pragma once
// A child program with pipes to its standard input and output, read line by line: how the
// tests and benchmarks drive `quorath-client --headless`.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorath::test_support {

class ChildProcess {
 public:
  // Starts `program` with `arguments`; its standard error stays ours.
  [[nodiscard]] static std::expected<std::unique_ptr<ChildProcess>, std::string> start(
      const std::string& program, const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes the text and a line break to the child's input.
  bool write_line(const std::string& line);
  // Ends the child's input.
  void close_input();
  // Stops reading the child's output: its further writes fail with EPIPE.
  void close_output();
  // The next line of output without its line break; none at end of output or after `limit`.
  [[nodiscard]] std::optional<std::string> read_line(
      std::chrono::milliseconds limit = std::chrono::seconds(15));
  // Reads and drops output until the end, giving the count of bytes seen; used for floods.
  // `on_line` sees every complete line.
  template <typename OnLine>
  std::uint64_t drain(OnLine on_line);
  // The child's peak resident memory in KiB (VmHWM), while it still runs.
  [[nodiscard]] std::optional<std::uint64_t> peak_memory_kib() const;
  // Waits for the exit; the exit status, or -1 when it was killed or the wait failed.
  int wait();
  // The child's peak resident memory in KiB as the system counted it, once it has exited. It
  // includes what the child had before its exec: as much as this process had then.
  [[nodiscard]] std::uint64_t max_rss_kib() const { return m_max_rss_kib; }
  [[nodiscard]] pid_t pid() const { return m_pid; }

 private:
  ChildProcess(pid_t pid, int input, int output) : m_pid(pid), m_input(input), m_output(output) {}
  // Fills the buffer with at least one more byte; false at end of output or time-out.
  bool fill(std::chrono::milliseconds limit);

  pid_t m_pid;
  int m_input;
  int m_output;
  bool m_waited = false;
  std::uint64_t m_max_rss_kib = 0;
  std::string m_buffer;
  // How much of the start of m_buffer is known to hold no line end: a line of megabytes arrives
  // in many reads, and searching it again from its start after each would be quadratic.
  std::size_t m_searched = 0;
};

template <typename OnLine>
std::uint64_t ChildProcess::drain(OnLine on_line) {
  std::uint64_t seen = 0;
  for (;;) {
    std::size_t start = 0;
    for (std::size_t end; (end = m_buffer.find('\n', std::max(start, m_searched))) != std::string::npos;
         start = end + 1) {
      on_line(std::string_view(m_buffer).substr(start, end - start));
      m_searched = 0;
    }
    m_buffer.erase(0, start);
    m_searched = m_buffer.size();
    const std::size_t before = m_buffer.size();
    if (!fill(std::chrono::minutes(5))) return seen;
    seen += m_buffer.size() - before;
  }
}

} // namespace quorath::test_support
