// End to end over the loopback interface: a local flood server sends 50 MB of game stream
// (SGR colours, CR LF, prompts, GMCP), plain and with MCCP2, to one connection of
// `quorath-client --headless`; the clock stops when the connection's "disconnected" message has
// been written, so every "events" message before it has been too. Beside it, in the same run, a
// plain socket reader of the same stream (inflating it with zlib for MCCP2) gives the ceiling.
//   ninja -C build/release connection_bench quorath-client && build/release/bench/app/connection_bench
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/core/game_stream.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/test_game_server.hpp"

namespace {

using quorath::test_support::Bytes;
using Clock = std::chrono::steady_clock;
namespace telnet = quorath::test_support::telnet;

constexpr std::size_t stream_size = 50 * 1000 * 1000;
constexpr std::size_t write_size = 65536;

enum class Mode { Plain, Mccp };

int listen_loopback(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    std::perror("bind/listen");
    std::exit(1);
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, std::min(size, write_size), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Serves one connection: offers GMCP (and MCCP2), starts compression once the client agreed,
// sends the whole payload and closes.
class FloodServer {
 public:
  FloodServer(const Bytes& payload, Mode mode) : m_listen(listen_loopback(m_port)) {
    m_thread = std::thread([this, &payload, mode] { serve(payload, mode); });
  }
  ~FloodServer() {
    m_thread.join();
    ::close(m_listen);
  }
  std::uint16_t port() const { return m_port; }

 private:
  void serve(const Bytes& payload, Mode mode) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Bytes hello = telnet::command(telnet::WILL, telnet::GMCP);
    if (mode == Mode::Mccp) {
      const Bytes offer = telnet::command(telnet::WILL, telnet::MCCP2);
      hello.insert(hello.end(), offer.begin(), offer.end());
    }
    write_all(fd, hello.data(), hello.size());
    if (mode == Mode::Mccp) {
      // A server starts compressing only after the client's DO.
      const Bytes agreed = telnet::command(telnet::DO, telnet::MCCP2);
      Bytes seen;
      std::uint8_t chunk[4096];
      while (std::search(seen.begin(), seen.end(), agreed.begin(), agreed.end()) == seen.end()) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        seen.insert(seen.end(), chunk, chunk + n);
      }
      const Bytes start = telnet::mccp2_start();
      write_all(fd, start.data(), start.size());
    }
    write_all(fd, payload.data(), payload.size());
    // Closing with the client's replies unread would reset the connection and lose data in
    // flight, so the server half-closes and reads until the client has closed too.
    ::shutdown(fd, SHUT_WR);
    std::uint8_t rest[4096];
    while (::recv(fd, rest, sizeof rest, 0) > 0) {}
    ::close(fd);
  }

  std::uint16_t m_port = 0;
  int m_listen;
  std::thread m_thread;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The ceiling: read everything with one socket, inflating after the start for MCCP2.
double plain_reader(const Bytes& payload, Mode mode, std::size_t& delivered) {
  FloodServer server(payload, mode);
  const auto start = Clock::now();
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(1);
  if (mode == Mode::Mccp) {
    const Bytes agree = telnet::command(telnet::DO, telnet::MCCP2);
    write_all(fd, agree.data(), agree.size());
  }
  std::vector<std::uint8_t> buffer(65536);
  std::vector<std::uint8_t> output(262144);
  z_stream stream{};
  inflateInit(&stream);
  // The server's telnet preamble is not payload: its GMCP offer, and for MCCP2 its offer and the
  // start of compression.
  std::size_t preamble = 3 + (mode == Mode::Mccp ? 3 + 5 : 0);
  delivered = 0;
  for (;;) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    std::size_t used = 0;
    if (preamble > 0) {
      used = std::min(preamble, static_cast<std::size_t>(n));
      preamble -= used;
    }
    if (mode == Mode::Plain) {
      delivered += static_cast<std::size_t>(n) - used;
      continue;
    }
    stream.next_in = buffer.data() + used;
    stream.avail_in = static_cast<uInt>(static_cast<std::size_t>(n) - used);
    while (stream.avail_in > 0) {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      const int status = inflate(&stream, Z_NO_FLUSH);
      delivered += output.size() - stream.avail_out;
      if (status != Z_OK && status != Z_BUF_ERROR) break;
    }
  }
  inflateEnd(&stream);
  ::close(fd);
  return seconds_since(start);
}

// The CPU time the process has used, all its threads (also those that have ended) together.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct ClientRun {
  double seconds = 0;
  // The client's CPU time over the same span: on a busy machine it moves less than the speed.
  double cpu_seconds = 0;
  std::uint64_t output_bytes = 0;
  std::uint64_t events_messages = 0;
  std::uint64_t peak_kib = 0;
  bool ended_normally = false;
  std::string last_line;
};

// Whether the line is a channel message of that kind. Only the head of a line is looked at: the
// kind comes first in every message, and scanning megabytes of "events" text for a word would make
// this reader, not the client, the slow side.
bool message_kind_is(std::string_view line, std::string_view kind_member) {
  return line.substr(0, 96).find(kind_member) != std::string_view::npos;
}

ClientRun headless_client(const std::string& program, const Bytes& payload, Mode mode) {
  FloodServer server(payload, mode);
  auto started = quorath::test_support::ChildProcess::start(program, {"--headless"});
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    std::exit(1);
  }
  auto& client = **started;
  ClientRun run;
  // The clock starts once the program answers a first call, so its start-up (libraries, fonts)
  // is not counted as receiving; the connect and everything after it is.
  client.write_line(R"({"id":0,"cmd":"bench_ready"})");
  if (!client.read_line(std::chrono::minutes(1))) {
    std::fprintf(stderr, "the client did not answer\n");
    std::exit(1);
  }
  const auto start = Clock::now();
  const double cpu_at_start = cpu_seconds(client.pid());
  client.write_line(R"({"id":1,"cmd":"connect","args":{"host":"127.0.0.1","port":)" +
                    std::to_string(server.port()) +
                    R"(,"config":{},"worldId":"bench","onEvent":"channel:1"}})");
  std::optional<std::uint64_t> peak;
  bool ended = false;
  client.drain([&](std::string_view line) {
    if (ended) return;
    run.output_bytes += line.size() + 1;
    if (message_kind_is(line, R"("kind":"events")")) ++run.events_messages;
    if (message_kind_is(line, R"("kind":"disconnected")")) {
      run.seconds = seconds_since(start);
      run.cpu_seconds = cpu_seconds(client.pid()) - cpu_at_start;
      run.ended_normally = line.find(R"("reason":null)") != std::string_view::npos;
      run.last_line = line;
      ended = true;
      // The program's own high-water mark, read while it still runs. The figure that wait4 gives
      // cannot serve: Linux carries a process's peak across exec, so it also counts this
      // benchmark's pages (the 50 MB stream), which the child shares from its spawn until its exec.
      peak = client.peak_memory_kib();
      // The end of input lets the program end, and so the output.
      client.close_input();
    }
  });
  if (!ended) run.seconds = seconds_since(start);
  client.close_input();
  client.wait();
  run.peak_kib = peak.value_or(client.max_rss_kib());
  return run;
}

} // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : QUORATH_CLIENT_PATH;
  const Bytes stream = quorath::bench::make_game_stream(stream_size);
  const Bytes compressed = quorath::test_support::zlib_stream(stream);
  const double megabytes = static_cast<double>(stream.size()) / 1e6;
  std::printf("stream: %.1f MB plain, %.1f MB with MCCP2 on the wire\n", megabytes,
              static_cast<double>(compressed.size()) / 1e6);
  std::printf("%-6s %14s %14s %7s %10s %9s %10s %12s\n", "mode", "reader MB/s", "client MB/s", "ratio",
              "peak MiB", "messages", "out MB", "client CPU s");
  int failures = 0;
  for (Mode mode : {Mode::Plain, Mode::Mccp}) {
    const Bytes& payload = mode == Mode::Plain ? stream : compressed;
    std::size_t delivered = 0;
    const double reader_seconds = plain_reader(payload, mode, delivered);
    const ClientRun client = headless_client(program, payload, mode);
    const double reader_rate = megabytes / reader_seconds;
    const double client_rate = megabytes / client.seconds;
    std::printf("%-6s %14.1f %14.1f %7.2f %10.1f %9llu %10.1f %12.2f\n",
                mode == Mode::Plain ? "plain" : "mccp2", reader_rate, client_rate, client_rate / reader_rate,
                static_cast<double>(client.peak_kib) / 1024.0,
                static_cast<unsigned long long>(client.events_messages),
                static_cast<double>(client.output_bytes) / 1e6, client.cpu_seconds);
    if (delivered != stream.size()) {
      std::fprintf(stderr, "reader got %zu of %zu bytes\n", delivered, stream.size());
      ++failures;
    }
    if (!client.ended_normally) {
      std::fprintf(stderr, "the connection did not end normally: %s\n",
                   client.last_line.substr(0, 300).c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
