// The sender thread of a connection's messages: every message reaches the channel once, whole
// and in order, also when the channel is slow now and then and the sender is destroyed with a
// message in hand.
#include "app/connection/message_sender.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorath {
namespace {

// Records what it is sent; every `stall_every`th message it holds the sending thread a little,
// so that the sender's hand-over is exercised both while idle and while busy.
class SlowRecordingChannel final : public ConnectionEventChannel {
 public:
  explicit SlowRecordingChannel(std::size_t stall_every) : m_stall_every(stall_every) {}
  void send_json_text(std::string_view text) override {
    if (m_stall_every != 0 && ++m_count % m_stall_every == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard lock(m_mutex);
    m_received.emplace_back(text);
  }
  std::vector<std::string> received() {
    std::lock_guard lock(m_mutex);
    return m_received;
  }

 private:
  std::size_t m_stall_every;
  std::size_t m_count = 0;
  std::mutex m_mutex;
  std::vector<std::string> m_received;
};

// Message i: its number, then enough filler that sizes vary from a few bytes to tens of kilobytes.
std::string numbered_message(std::size_t i) {
  return "{\"n\":" + std::to_string(i) + ",\"fill\":\"" + std::string((i * 7919) % 40000, 'x') + "\"}";
}

TEST(MessageSender, EveryMessageArrivesOnceInOrder) {
  for (std::size_t stall_every : {0, 1, 7}) {
    SlowRecordingChannel channel(stall_every);
    std::vector<std::string> sent;
    {
      MessageSender sender(channel);
      std::string text;
      for (std::size_t i = 0; i < 3000; ++i) {
        // Written into whatever storage came back, as the connection does.
        text.clear();
        text += numbered_message(i);
        sent.push_back(text);
        sender.send(text);
      }
    }
    // Destroying the sender sent the last message still in hand.
    EXPECT_EQ(channel.received(), sent) << "stalling every " << stall_every;
  }
}

class ThrowingChannel final : public ConnectionEventChannel {
 public:
  void send_json_text(std::string_view text) override {
    if (text == "bad") throw std::runtime_error("channel failed");
  }
};

TEST(MessageSender, AFailedSendIsThrownByTheNextSend) {
  ThrowingChannel channel;
  MessageSender sender(channel);
  std::string text = "bad";
  sender.send(text);
  text = "next";
  EXPECT_THROW(sender.send(text), std::runtime_error);
}

} // namespace
} // namespace quorath
