// The hand-over of a connection's messages to its channel: every message reaches the channel
// once, whole and in order; the budget of what the page has not taken yet says when the
// connection may read on; a channel that fails is an error of that connection alone.
#include "app/connection/message_sender.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"

namespace quorath {
namespace {

class RecordingChannel final : public ConnectionEventChannel {
 public:
  void send_json_text(std::string_view text) override {
    if (text == "bad") throw std::runtime_error("the page went away");
    received.emplace_back(text);
  }
  std::vector<std::string> received;
};

// Message i: its number, then enough filler that sizes vary from a few bytes to tens of kilobytes.
std::string numbered_message(std::size_t i) {
  return "{\"n\":" + std::to_string(i) + ",\"fill\":\"" + std::string((i * 7919) % 40000, 'x') + "\"}";
}

TEST(MessageSender, EveryMessageArrivesOnceInOrder) {
  RecordingChannel channel;
  std::vector<std::string> sent;
  MessageSender sender(channel, nullptr);
  std::string text;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Written into whatever storage is left, as the connection does.
    text.clear();
    text += numbered_message(i);
    sent.push_back(text);
    ASSERT_TRUE(sender.send(text));
  }
  EXPECT_EQ(channel.received, sent);
  EXPECT_TRUE(sender.has_room());
}

TEST(MessageSender, AFailedSendIsAnErrorOfThisSendAlone) {
  RecordingChannel channel;
  MessageSender sender(channel, nullptr);
  std::string text = "bad";
  auto failed = sender.send(text);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "the page's channel failed: the page went away");
  text = "next";
  EXPECT_TRUE(sender.send(text));
}

TEST(MessageSender, ThereIsRoomWhileThePageHoldsLessThanTheBudget) {
  RecordingChannel channel;
  auto unread = std::make_shared<ByteBudget>(100);
  MessageSender sender(channel, unread);
  HeldBytes taken(unread, 99);
  EXPECT_TRUE(sender.has_room());
  HeldBytes more(unread, 1);
  EXPECT_FALSE(sender.has_room());
  // The wait resumes once the page has taken some of it.
  std::thread page([&more] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    more.release();
  });
  block_on(sender.wait_for_room());
  EXPECT_TRUE(sender.has_room());
  page.join();
}

} // namespace
} // namespace quorath
