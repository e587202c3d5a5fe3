/*
 * Runs the scripted loopback server. start opens the listener and an eventfd used to signal stop,
 * and the constructor starts the accept thread. Each accepted connection gets a Peer slot and a
 * thread that plays the script through serve. pump adds received bytes to the Peer under m_mutex
 * and notifies m_changed, which the query and wait methods use. The destructor writes the eventfd,
 * which every poll watches, and then joins all threads. The file also holds UnansweredListener,
 * which fills an accept queue, and helpers that build telnet bytes.
 */
#include "tests/support/test_game_server.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorath::test_support {

// Copies each char as one byte, with no encoding step.
Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes concat(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

namespace step {
// Fields follow ScriptStep's order: kind, data, pause.
ScriptStep send(Bytes data) {
  return {StepKind::Send, std::move(data), {}};
}
ScriptStep send(std::string_view text) {
  return send(bytes_of(text));
}
ScriptStep pause(std::chrono::milliseconds duration) {
  return {StepKind::Pause, {}, duration};
}
ScriptStep expect(Bytes data) {
  return {StepKind::Expect, std::move(data), {}};
}
ScriptStep expect(std::string_view text) {
  return expect(bytes_of(text));
}
ScriptStep shutdown_write() {
  return {StepKind::ShutdownWrite, {}, {}};
}
ScriptStep close() {
  return {StepKind::Close, {}, {}};
}
ScriptStep reset() {
  return {StepKind::Reset, {}, {}};
}
ScriptStep stop_reading() {
  return {StepKind::StopReading, {}, {}};
}
} // namespace step

namespace {

// Reads errno at the moment of the call, so it must run before close or anything else that can
// change errno.
std::string os_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// An empty needle matches any haystack that is not empty, but not an empty haystack.
bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE. Partial
// sends continue from `done`, and errno is left for the caller's message.
bool write_all(int fd, const Bytes& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::expected<std::unique_ptr<TestGameServer>, std::string> TestGameServer::start(Script script,
                                                                                  AddressFamily family,
                                                                                  std::uint16_t port) {
  const int domain = family == AddressFamily::V4 ? AF_INET : AF_INET6;
  int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(os_error("socket"));
  // SO_REUSEADDR lets a fixed port be bound again right after an earlier test's socket closed.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int rc = 0;
  // The V6 branch makes the socket IPv6-only before binding it to ::1.
  if (family == AddressFamily::V4) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // Only the loopback address is bound, and up to 16 pending connections may queue.
  if (rc != 0 || ::listen(fd, 16) != 0) {
    std::string error = os_error("bind/listen");
    ::close(fd);
    return std::unexpected(error);
  }
  // The bound port is read back because port 0 lets the system choose one.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  const std::uint16_t bound_port =
      ntohs(family == AddressFamily::V4 ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                        : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  // The counter is never read, so once the destructor writes it, it stays readable for every poll
  // on every thread.
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    std::string error = os_error("eventfd");
    ::close(fd);
    return std::unexpected(error);
  }
  return std::unique_ptr<TestGameServer>(new TestGameServer(fd, wake, bound_port, std::move(script)));
}

TestGameServer::TestGameServer(int listen_fd, int wake_fd, std::uint16_t port, Script script)
    : m_listen_fd(listen_fd), m_wake_fd(wake_fd), m_port(port), m_script(std::move(script)) {
  // The thread captures `this`, so it starts only after all members are set.
  m_accept_thread = std::thread([this] { accept_loop(); });
}

// The accept thread is joined first because only it adds connection threads. The descriptors are
// closed only after no thread can still poll them.
TestGameServer::~TestGameServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(m_wake_fd, &one, sizeof one);
  m_accept_thread.join();
  for (std::thread& thread : m_connection_threads) thread.join();
  ::close(m_listen_fd);
  ::close(m_wake_fd);
}

void TestGameServer::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{m_listen_fd, POLLIN, 0}, {m_wake_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop wins over a pending connection.
    if (fds[1].revents != 0) return;
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // TCP_NODELAY turns off Nagle's algorithm, so each Send step goes out at once rather than
    // waiting to merge with later bytes.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The Peer slot exists before its thread starts, so `index` is always valid. The vector may
    // reallocate, so Peer references are taken only under the lock.
    std::size_t index = 0;
    {
      std::lock_guard lock(m_mutex);
      index = m_peers.size();
      m_peers.emplace_back();
    }
    // Wake waiters whose condition depends on the number of peers.
    m_changed.notify_all();
    m_connection_threads.emplace_back([this, fd, index] { serve(fd, index); });
  }
}

// Returns true on a time-out, on data, or on EINTR. It returns false on a poll error, on stop, and
// when recv gives end of stream or an error; the last two also mark the client closed.
bool TestGameServer::pump(int fd, std::size_t index, std::chrono::milliseconds wait) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake_fd, POLLIN, 0}};
  int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
  if (ready <= 0 || fds[1].revents != 0) return ready >= 0 && fds[1].revents == 0;
  std::uint8_t buffer[16384];
  ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n < 0 && errno == EINTR) return true;
  {
    std::lock_guard lock(m_mutex);
    Peer& peer = m_peers[index];
    if (n > 0) {
      peer.received.insert(peer.received.end(), buffer, buffer + n);
    } else {
      peer.client_closed = true;
    }
  }
  m_changed.notify_all();
  return n > 0;
}

void TestGameServer::serve(int fd, std::size_t index) {
  using namespace std::chrono;
  bool open = true;    // the client has not closed its side yet
  bool closed = false; // we closed the socket ourselves
  // Polls the eventfd with a zero time-out, so it never blocks.
  auto stopping = [this] {
    pollfd wake{m_wake_fd, POLLIN, 0};
    return ::poll(&wake, 1, 0) > 0;
  };
  for (const ScriptStep& item : m_script) {
    // After Close, Reset or StopReading the socket is gone, and the remaining steps are skipped.
    if (closed || stopping()) break;
    switch (item.kind) {
      case StepKind::Send:
        // A failed send is recorded, and the script goes on.
        if (!write_all(fd, item.data)) fail("send failed: " + std::string(std::strerror(errno)));
        break;
      case StepKind::Pause: {
        const auto until = steady_clock::now() + item.pause;
        // If the client closes early, the rest of the pause is slept out, so the pause keeps its
        // length.
        while (open && steady_clock::now() < until)
          open = pump(fd, index, duration_cast<milliseconds>(until - steady_clock::now()));
        if (!open) std::this_thread::sleep_until(until);
        break;
      }
      case StepKind::Expect: {
        // Matching checks everything received since the connection began, so bytes sent before
        // this step also count. The wait pumps in 50 ms slices and gives up after 10 seconds, on
        // client close, or on stop.
        const auto until = steady_clock::now() + seconds(10);
        auto matched = [&] {
          std::lock_guard lock(m_mutex);
          return contains(m_peers[index].received, item.data);
        };
        while (!matched() && open && steady_clock::now() < until && !stopping())
          open = pump(fd, index, milliseconds(50));
        // Checked again after the loop, so a close or stop without a match is recorded as a
        // failure.
        if (!matched()) fail("expected bytes never arrived");
        break;
      }
      // SHUT_WR sends end of stream to the client but keeps reading, so later steps and the final
      // loop still record bytes.
      case StepKind::ShutdownWrite:
        ::shutdown(fd, SHUT_WR);
        break;
      case StepKind::Close:
        ::close(fd);
        closed = true;
        break;
      case StepKind::StopReading: {
        // A small receive buffer makes the client's writes stall sooner.
        int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // Waits only for the eventfd and retries on EINTR. The thread stays here until the server
        // is destroyed and never reads again.
        pollfd wake{m_wake_fd, POLLIN, 0};
        while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {}
        ::close(fd);
        closed = true;
        break;
      }
      case StepKind::Reset: {
        // Linger on with a zero time-out makes close send an RST instead of a normal close.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
        closed = true;
        break;
      }
    }
  }
  // After the script, keep recording until the client closes or the server stops.
  while (!closed && open && !stopping()) open = pump(fd, index, milliseconds(50));
  // Closes the socket only if no step already closed it.
  if (!closed) ::close(fd);
  {
    std::lock_guard lock(m_mutex);
    // `finished` is set only after the socket is closed, so wait_finished returns only when the
    // connection is fully over.
    m_peers[index].finished = true;
  }
  m_changed.notify_all();
}

// The zeroed port makes bind choose a free one, which getsockname then reports.
std::expected<std::unique_ptr<UnansweredListener>, std::string> UnansweredListener::start() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(os_error("socket"));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A backlog of 0 leaves room for one connection that is never accepted.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 0) != 0) {
    std::string error = os_error("bind/listen");
    ::close(fd);
    return std::unexpected(error);
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // Fill the queue until a connect is no longer answered.
  std::vector<int> fillers;
  // Each filler is a non-blocking connect. An immediate success, or one answered within 200 ms,
  // means the queue still had room. A connect still pending after 200 ms means the queue is full,
  // and all fillers, including that one, pass to the listener. Any other connect error ends in
  // failure.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (filler < 0) break;
    fillers.push_back(filler);
    if (::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) continue;
    if (errno != EINPROGRESS) break;
    pollfd done{filler, POLLOUT, 0};
    if (::poll(&done, 1, 200) == 0)
      return std::unique_ptr<UnansweredListener>(
          new UnansweredListener(fd, ntohs(address.sin_port), fillers));
  }
  // The queue never filled within 8 attempts, so the fillers and the listener are closed.
  for (int filler : fillers) ::close(filler);
  ::close(fd);
  return std::unexpected(std::string("the accept queue never filled up"));
}

UnansweredListener::~UnansweredListener() {
  for (int filler : m_fillers) ::close(filler);
  ::close(m_listen_fd);
}

// Called from connection threads; the lock orders their messages.
void TestGameServer::fail(std::string message) {
  std::lock_guard lock(m_mutex);
  m_failures.push_back(std::move(message));
}

std::size_t TestGameServer::connection_count() const {
  std::lock_guard lock(m_mutex);
  return m_peers.size();
}

// Returns a copy, so the caller holds no lock. An index not yet accepted gives empty bytes.
Bytes TestGameServer::received(std::size_t index) const {
  std::lock_guard lock(m_mutex);
  return index < m_peers.size() ? m_peers[index].received : Bytes{};
}

// Also waits for connection `index` to be accepted. The condition is checked under the lock on
// each notify from accept_loop or pump, and the result is false on time-out.
bool TestGameServer::wait_received(const Bytes& pattern, std::size_t index,
                                   std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(
      lock, limit, [&] { return index < m_peers.size() && contains(m_peers[index].received, pattern); });
}

bool TestGameServer::wait_finished(std::size_t index, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] { return index < m_peers.size() && m_peers[index].finished; });
}

bool TestGameServer::client_closed(std::size_t index) const {
  std::lock_guard lock(m_mutex);
  return index < m_peers.size() && m_peers[index].client_closed;
}

std::vector<std::string> TestGameServer::failures() const {
  std::lock_guard lock(m_mutex);
  return m_failures;
}

namespace telnet {
// Three bytes: IAC, the verb, then the option.
Bytes command(std::uint8_t verb, std::uint8_t option) {
  return {IAC, verb, option};
}
Bytes mccp2_start() {
  return {IAC, SB, MCCP2, IAC, SE};
}
// Each IAC byte in the text is doubled, so the receiver reads it as data and not as a command. For
// example, a byte 255 goes out as 255 255.
Bytes gmcp(std::string_view package, std::string_view json) {
  Bytes out{IAC, SB, GMCP};
  std::string text = std::string(package) + " " + std::string(json);
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    out.push_back(byte);
    if (byte == IAC) out.push_back(IAC);
  }
  out.push_back(IAC);
  out.push_back(SE);
  return out;
}
} // namespace telnet

} // namespace quorath::test_support
