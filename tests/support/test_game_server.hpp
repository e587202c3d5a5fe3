#pragma once
// A scripted game server on the loopback interface for connection tests. Every accepted
// connection plays the same script of steps (bytes to send, pauses, waits for what the client
// sent, closes) and records every byte the client sends, so tests can check the wire both ways.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/deflate_stream.hpp"

namespace quorath::test_support {

// The bytes of a text, one byte per char.
[[nodiscard]] Bytes bytes_of(std::string_view text);
// The bytes of several pieces back to back.
[[nodiscard]] Bytes concat(std::initializer_list<Bytes> pieces);

enum class StepKind {
  Send,          // write the bytes in one write call
  Pause,         // keep recording the client for a while without sending
  Expect,        // wait until everything the client sent contains the bytes
  ShutdownWrite, // half-close: the client reads end of stream, we keep recording
  Close,         // close the socket normally
  Reset,         // close with an RST, so the client's read fails
  StopReading,   // read nothing more, ever: the client's writes stall once the buffers are full
};

struct ScriptStep {
  StepKind kind = StepKind::Send;
  Bytes data;
  std::chrono::milliseconds pause{0};
};

using Script = std::vector<ScriptStep>;

namespace step {
[[nodiscard]] ScriptStep send(Bytes data);
[[nodiscard]] ScriptStep send(std::string_view text);
[[nodiscard]] ScriptStep pause(std::chrono::milliseconds duration);
[[nodiscard]] ScriptStep expect(Bytes data);
[[nodiscard]] ScriptStep expect(std::string_view text);
[[nodiscard]] ScriptStep shutdown_write();
[[nodiscard]] ScriptStep close();
[[nodiscard]] ScriptStep reset();
[[nodiscard]] ScriptStep stop_reading();
} // namespace step

enum class AddressFamily { V4, V6 };

class TestGameServer {
 public:
  // Listens on 127.0.0.1 (or ::1) at the given port; port 0 picks a free one.
  [[nodiscard]] static std::expected<std::unique_ptr<TestGameServer>, std::string> start(
      Script script, AddressFamily family = AddressFamily::V4, std::uint16_t port = 0);
  ~TestGameServer();
  TestGameServer(const TestGameServer&) = delete;
  TestGameServer& operator=(const TestGameServer&) = delete;

  [[nodiscard]] std::uint16_t port() const { return m_port; }
  // Connections accepted so far.
  [[nodiscard]] std::size_t connection_count() const;
  // Everything the client of connection `index` (0 = first accepted) has sent so far.
  [[nodiscard]] Bytes received(std::size_t index = 0) const;
  // Waits until the client of connection `index` has sent bytes containing `pattern`.
  [[nodiscard]] bool wait_received(const Bytes& pattern, std::size_t index = 0,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Waits until connection `index` is over: script done and the client closed (or we did).
  [[nodiscard]] bool wait_finished(std::size_t index = 0,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Whether the client of connection `index` closed its sending side (we read end of stream).
  [[nodiscard]] bool client_closed(std::size_t index = 0) const;
  // Script steps that did not complete (an Expect that never matched, a failed write).
  [[nodiscard]] std::vector<std::string> failures() const;

 private:
  struct Peer {
    Bytes received;
    bool client_closed = false;
    bool finished = false;
  };

  TestGameServer(int listen_fd, int wake_fd, std::uint16_t port, Script script);
  void accept_loop();
  void serve(int fd, std::size_t index);
  // Reads what is there (waiting at most `wait`); false once the client has closed.
  bool pump(int fd, std::size_t index, std::chrono::milliseconds wait);
  void fail(std::string message);

  int m_listen_fd;
  int m_wake_fd;
  std::uint16_t m_port;
  Script m_script;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<Peer> m_peers;
  std::vector<std::string> m_failures;
  std::vector<std::thread> m_connection_threads;
  std::thread m_accept_thread;
};

// A listener on 127.0.0.1 whose accept queue is full, so that a further connect is never
// answered: the SYN is dropped and the client's handshake waits for as long as the system
// retries (minutes). Nothing is ever accepted.
class UnansweredListener {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<UnansweredListener>, std::string> start();
  ~UnansweredListener();
  UnansweredListener(const UnansweredListener&) = delete;
  UnansweredListener& operator=(const UnansweredListener&) = delete;

  [[nodiscard]] std::uint16_t port() const { return m_port; }

 private:
  UnansweredListener(int listen_fd, std::uint16_t port, std::vector<int> fillers)
      : m_listen_fd(listen_fd), m_port(port), m_fillers(std::move(fillers)) {}
  int m_listen_fd;
  std::uint16_t m_port;
  // The connections that fill the accept queue.
  std::vector<int> m_fillers;
};

// Telnet pieces a game server sends.
namespace telnet {
inline constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240,
                              GA = 249;
inline constexpr std::uint8_t ECHO = 1, TTYPE = 24, EOR = 25, MCCP2 = 86, GMCP = 201;
[[nodiscard]] Bytes command(std::uint8_t verb, std::uint8_t option);
// IAC SB 86 IAC SE: everything after it is compressed.
[[nodiscard]] Bytes mccp2_start();
// One GMCP message: IAC SB 201 "<package> <json>" IAC SE.
[[nodiscard]] Bytes gmcp(std::string_view package, std::string_view json);
} // namespace telnet

} // namespace quorath::test_support
