// A server that sends as fast as it can into a page that takes nothing for a while: the page's
// channel holds no more than its budget, the connection stops reading so that TCP holds the
// server back, and once the page takes its text again every line arrives once, in order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/connection/connection_manager.hpp"
#include "app/connection/page_event_channel.hpp"
#include "base/json_value.hpp"

namespace quorath {
namespace {

using namespace std::chrono_literals;

// Long lines: the bytes of a flood are what the bound is about, and fewer lines keep the test
// quick under the sanitizers too.
std::string flood_line(std::size_t number) {
  char line[64];
  std::snprintf(line, sizeof line, "flood line %09zu of the endless battle ", number);
  return line + std::string(440, '=') + "\r\n";
}

// Accepts one client and sends it `lines` numbered lines as fast as the socket takes them, then
// closes; counts what the socket has taken so far.
class FastServer {
 public:
  explicit FastServer(std::size_t lines) : m_lines(lines) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    (void)::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
    (void)::listen(m_listener, 1);
    (void)::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~FastServer() {
    m_thread.join();
    ::close(m_listener);
  }
  std::uint16_t port() const { return m_port; }
  std::size_t sent() const { return m_sent.load(); }

 private:
  void serve() {
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    std::string chunk;
    for (std::size_t i = 0; i < m_lines; ++i) {
      chunk += flood_line(i);
      if (chunk.size() < 65536 && i + 1 < m_lines) continue;
      std::size_t at = 0;
      while (at < chunk.size()) {
        const ssize_t written = ::send(client, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL);
        if (written <= 0) {
          ::close(client);
          return;
        }
        at += static_cast<std::size_t>(written);
        m_sent += static_cast<std::size_t>(written);
      }
      chunk.clear();
    }
    ::close(client);
  }

  std::size_t m_lines;
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::atomic<std::size_t> m_sent{0};
  std::thread m_thread;
};

// The page: while stalled it keeps every message unread; then it reads them all and every later
// one at once, checking that the lines come whole, once and in order.
class StalledPage final : public ChannelSink {
 public:
  bool deliver(std::uint64_t, std::uint64_t sequence, std::string_view json_text, HeldBytes unread) override {
    std::lock_guard lock(m_mutex);
    if (sequence != m_next_sequence++) m_faults.push_back("sequence " + std::to_string(sequence));
    if (m_stalled) {
      m_unread.push_back({std::string(json_text), std::move(unread)});
      return true;
    }
    read(json_text);
    return true;
  }
  void end(std::uint64_t) override {
    std::lock_guard lock(m_mutex);
    m_ended = true;
  }

  void take_everything() {
    std::deque<Unread> unread;
    {
      std::lock_guard lock(m_mutex);
      m_stalled = false;
      for (Unread& message : m_unread) read(message.text);
      unread.swap(m_unread);
    }
  }
  std::size_t unread_messages() {
    std::lock_guard lock(m_mutex);
    return m_unread.size();
  }
  std::size_t lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  bool ended() {
    std::lock_guard lock(m_mutex);
    return m_ended;
  }
  std::vector<std::string> faults() {
    std::lock_guard lock(m_mutex);
    return m_faults;
  }
  std::string last_reason() {
    std::lock_guard lock(m_mutex);
    return m_last_reason;
  }

 private:
  struct Unread {
    std::string text;
    HeldBytes held;
  };

  void read(std::string_view text) {
    const JsonValue message = JsonValue::parse(text, nullptr, false);
    if (message.is_discarded()) {
      m_faults.push_back("not JSON");
      return;
    }
    if (message["kind"] == "disconnected") m_last_reason = message.dump();
    if (message["kind"] != "events") return;
    for (const JsonValue& item : message["events"]) {
      if (item["t"] == "text") m_line += item["text"].get<std::string>();
      if (item["t"] != "break") continue;
      if (m_line + "\r\n" != flood_line(m_lines) && m_faults.size() < 5)
        m_faults.push_back("line " + std::to_string(m_lines) + ": " + m_line);
      m_line.clear();
      ++m_lines;
    }
  }

  std::mutex m_mutex;
  bool m_stalled = true;
  bool m_ended = false;
  std::uint64_t m_next_sequence = 0;
  std::deque<Unread> m_unread;
  std::string m_line;
  std::size_t m_lines = 0;
  std::vector<std::string> m_faults;
  std::string m_last_reason;
};

std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// Waits until `value` has stood still for `quiet`, for at most `limit`.
template <typename Value>
void wait_until_still(Value value, std::chrono::milliseconds quiet, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto last = value();
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    const auto now = value();
    if (now != last) {
      last = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= quiet) {
      return;
    }
  }
}

TEST(PageFlow, AStalledPageHoldsTheServerBackAndLosesNothing) {
  // 93 MiB of text, far more than the page's budget and the sockets' buffers together.
  constexpr std::size_t lines = 200'000;
  const std::size_t total = lines * flood_line(0).size();
  FastServer server(lines);
  auto page = std::make_shared<StalledPage>();
  UiEventChannel channel(1, page);
  std::shared_ptr<ByteBudget> unread = channel.unread();
  const std::size_t resident_before = resident_bytes();
  ConnectionTable table;
  ConnectRequest request;
  request.window_label = "main";
  request.host = "127.0.0.1";
  request.port = server.port();
  request.channel = std::make_unique<PageEventChannel>(std::move(channel));
  request.unread = unread;
  (void)open_connection(table, std::move(request));

  wait_until_still([&server] { return server.sent(); }, 500ms, 30s);
  const std::size_t sent_while_stalled = server.sent();
  // The server is held back: its writes wait, with most of the flood not sent.
  EXPECT_LT(sent_while_stalled, total / 4);
  // What the page holds unread stays within its budget and one read's message beyond it.
  EXPECT_LE(unread->held(), channel_unread_limit + (std::size_t{1} << 20));
  EXPECT_GT(page->unread_messages(), 0U);
  EXPECT_LT(resident_bytes(), resident_before + (std::size_t{64} << 20));

  page->take_everything();
  wait_for_connection_tasks();
  EXPECT_TRUE(page->ended());
  EXPECT_EQ(server.sent(), total);
  EXPECT_EQ(page->lines(), lines);
  EXPECT_EQ(page->faults(), std::vector<std::string>{});
  EXPECT_EQ(page->last_reason(), R"({"kind":"disconnected","reason":null})");
  EXPECT_EQ(unread->held(), 0U);
}

} // namespace
} // namespace quorath
