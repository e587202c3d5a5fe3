// The six connection commands end to end: the real program in headless mode, driven line by
// line on its standard input, connecting to the scripted server on the loopback interface.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "base/json_value.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/test_game_server.hpp"

namespace quorath {
namespace {

using test_support::bytes_of;
using test_support::ChildProcess;
using test_support::TestGameServer;
namespace step = test_support::step;

class HeadlessClient {
 public:
  HeadlessClient() {
    auto started = ChildProcess::start(QUORATH_CLIENT_PATH, {"--headless"});
    if (!started)
      ADD_FAILURE() << started.error();
    else
      m_process = std::move(*started);
  }
  bool running() const { return m_process != nullptr; }

  // Sends one call and gives its answer line; channel lines read meanwhile are kept.
  JsonValue call(int id, std::string_view command, const JsonValue& args) {
    JsonValue line = {{"id", id}, {"cmd", command}, {"args", args}};
    EXPECT_TRUE(m_process->write_line(line.dump()));
    for (;;) {
      std::optional<std::string> text = next_text();
      if (!text) return nullptr;
      JsonValue got = JsonValue::parse(*text);
      if (got.contains("id") && got["id"] == id) return got;
      m_channel_lines.push_back(*text);
    }
  }
  // Reads lines until the channel's end line; gives that channel's message texts in order,
  // exactly as written (a parsed value would sort their keys).
  std::vector<std::string> channel_until_end(int channel) {
    std::vector<std::string> messages;
    std::vector<std::string> others;
    // True at the channel's end line; lines of other channels are kept for later.
    auto take = [&](const std::string& text) {
      const JsonValue line = JsonValue::parse(text);
      if (!line.contains("channel") || line["channel"] != channel) {
        others.push_back(text);
        return false;
      }
      if (line.contains("end")) return true;
      constexpr std::string_view key = R"("message":)";
      const std::size_t start = text.find(key) + key.size();
      messages.push_back(text.substr(start, text.size() - start - 1));
      return false;
    };
    std::vector<std::string> kept = std::exchange(m_channel_lines, {});
    bool ended = false;
    for (const std::string& line : kept) {
      if (ended)
        others.push_back(line);
      else
        ended = take(line);
    }
    while (!ended) {
      std::optional<std::string> line = next_text();
      if (!line) break;
      ended = take(*line);
    }
    m_channel_lines = std::move(others);
    return messages;
  }
  ChildProcess& process() { return *m_process; }

 private:
  std::optional<std::string> next_text() {
    std::optional<std::string> line = m_process->read_line();
    if (!line) ADD_FAILURE() << "no more output from the program";
    return line;
  }

  std::unique_ptr<ChildProcess> m_process;
  std::vector<std::string> m_channel_lines;
};

JsonValue connect_args(std::uint16_t port, int channel) {
  return {{"host", "127.0.0.1"},
          {"port", port},
          {"config", JsonValue::object()},
          {"worldId", "quorath"},
          {"onEvent", "channel:" + std::to_string(channel)}};
}

TEST(HeadlessConnectionCommands, ConnectSendAndRefusals) {
  auto server = TestGameServer::start({step::expect("look\r\n"), step::send("You see.\r\n"), step::close()});
  ASSERT_TRUE(server) << server.error();
  HeadlessClient client;
  ASSERT_TRUE(client.running());

  // Argument errors come first: they take no id, so the first real connect still gets 1.
  JsonValue no_port = connect_args((*server)->port(), 7);
  no_port.erase("port");
  const JsonValue missing = client.call(1, "connect", no_port);
  ASSERT_TRUE(missing.contains("err")) << missing;
  EXPECT_NE(missing["err"].get<std::string>().find("port"), std::string::npos) << missing;
  JsonValue seven = connect_args((*server)->port(), 7);
  seven["config"] = JsonValue::parse(R"(["utf8",true,true,null,true,true,true])");
  const JsonValue too_long = client.call(2, "connect", seven);
  ASSERT_TRUE(too_long.contains("err"));
  EXPECT_NE(too_long["err"].get<std::string>().find("invalid length 7, expected fewer elements in array"),
            std::string::npos)
      << too_long;
  JsonValue big_port = connect_args((*server)->port(), 7);
  big_port["port"] = 70000;
  EXPECT_TRUE(client.call(3, "connect", big_port).contains("err"));

  EXPECT_EQ(client.call(4, "connect", connect_args((*server)->port(), 7)),
            JsonValue::parse(R"({"id":4,"ok":1})"));
  EXPECT_EQ(client.call(5, "send_lines", {{"id", 1}, {"lines", {"look"}}}),
            JsonValue::parse(R"({"id":5,"ok":null})"));
  EXPECT_EQ(
      client.channel_until_end(7),
      (std::vector<std::string>{
          R"({"kind":"connecting"})", R"({"kind":"connected"})",
          R"({"kind":"events","events":[{"sink":"main","t":"echo","text":"look"}]})",
          R"({"kind":"events","events":[{"sink":"main","t":"text","text":"You see.","style":{}},{"sink":"main","t":"break"}]})",
          R"({"kind":"disconnected","reason":null})"}));
  EXPECT_EQ((*server)->received(), bytes_of("look\r\n"));

  // The connection has ended: every command for its id is refused, disconnect stays silent.
  struct Case {
    const char* command;
    JsonValue args;
    JsonValue answer;
  };
  const JsonValue not_connected = "not connected";
  const std::vector<Case> cases = {
      {"send_lines", {{"id", 1}, {"lines", {"again"}}}, not_connected},
      {"send_lines", {{"id", 99}, {"lines", JsonValue::array()}}, nullptr},
      {"set_allow_gmcp", {{"id", 1}, {"allowed", true}}, not_connected},
      {"set_comm_in_main", {{"id", 1}, {"enabled", false}}, not_connected},
      {"reconfigure",
       {{"id", 1}, {"config", JsonValue::array()}, {"worldId", "quorath"}, {"username", nullptr}},
       not_connected},
      {"disconnect", {{"id", 1}}, nullptr},
      {"disconnect", {{"id", 12345}}, nullptr},
  };
  int id = 10;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.command);
    const JsonValue answer = client.call(++id, row.command, row.args);
    EXPECT_EQ(answer.contains("err") ? answer["err"] : answer["ok"], row.answer) << answer;
  }
  EXPECT_EQ(client.call(20, "connect", connect_args((*server)->port(), 8))["ok"], 2);
  client.process().close_input();
  EXPECT_EQ(client.process().wait(), 0);
}

// Ends the program's input: each channel's last message is a normal disconnect, then the
// program exits with status 0.
void end_input_and_exit(HeadlessClient& client, std::initializer_list<int> channels) {
  client.process().close_input();
  for (int channel : channels) {
    const std::vector<std::string> messages = client.channel_until_end(channel);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), R"({"kind":"disconnected","reason":null})");
  }
  EXPECT_EQ(client.process().wait(), 0);
}

// End of input stands for the main window being destroyed: its connections are told to
// disconnect, and the program exits once they have ended.
TEST(HeadlessConnectionCommands, EndOfInputDisconnects) {
  auto server = TestGameServer::start({step::send("Hi\r\n")});
  ASSERT_TRUE(server) << server.error();
  HeadlessClient client;
  ASSERT_TRUE(client.running());
  EXPECT_EQ(client.call(1, "connect", connect_args((*server)->port(), 3))["ok"], 1);
  EXPECT_EQ(client.call(2, "connect", connect_args((*server)->port(), 4))["ok"], 2);
  end_input_and_exit(client, {3, 4});
  ASSERT_TRUE((*server)->wait_finished(0));
  ASSERT_TRUE((*server)->wait_finished(1));
  EXPECT_TRUE((*server)->client_closed(0));
  EXPECT_TRUE((*server)->client_closed(1));
}

// Connections that would keep the program alive for minutes end at once when the input ends:
// one waits for a handshake that never comes, one is stuck writing to a server that reads
// nothing. The program then exits.
TEST(HeadlessConnectionCommands, EndOfInputEndsStalledConnections) {
  auto listener = test_support::UnansweredListener::start();
  ASSERT_TRUE(listener) << listener.error();
  auto server = TestGameServer::start({step::stop_reading()});
  ASSERT_TRUE(server) << server.error();
  HeadlessClient client;
  ASSERT_TRUE(client.running());
  EXPECT_EQ(client.call(1, "connect", connect_args((*listener)->port(), 3))["ok"], 1);
  JsonValue quiet = connect_args((*server)->port(), 4);
  quiet["config"] = {{"localEcho", false}};
  EXPECT_EQ(client.call(2, "connect", quiet)["ok"], 2);
  // More than the socket buffers of both ends hold (a few MB on loopback).
  const JsonValue flood = {{"id", 2}, {"lines", {std::string(8U << 20, 'x')}}};
  EXPECT_EQ(client.call(3, "send_lines", flood)["ok"], nullptr);
  end_input_and_exit(client, {3, 4});
}

// A reader that goes away while the program writes a flood: the program is not killed by SIGPIPE
// but ends in order, disconnecting its connection, and exits with status 0, though its input
// is still open.
TEST(HeadlessConnectionCommands, AReaderThatGoesEndsTheSessionInOrder) {
  std::string lines;
  while (lines.size() < (std::size_t{16} << 20)) lines += "the flood goes on and on\r\n";
  auto server = TestGameServer::start({step::send(lines), step::pause(std::chrono::seconds(3))});
  ASSERT_TRUE(server) << server.error();
  HeadlessClient client;
  ASSERT_TRUE(client.running());
  EXPECT_EQ(client.call(1, "connect", connect_args((*server)->port(), 3))["ok"], 1);
  client.process().close_output();
  EXPECT_EQ(client.process().wait(), 0);
  // The program has gone, its connection closed in order before.
  for (int i = 0; i < 100 && !(*server)->client_closed(0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE((*server)->client_closed(0));
}

} // namespace
} // namespace quorath
