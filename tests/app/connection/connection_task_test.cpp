// The connection task against the scripted game server on the loopback interface: the messages
// on the page's channel, the bytes on the wire both ways, and every way a connection ends.
#include "app/connection/connection_task.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/connection/connection_manager.hpp"
#include "base/json_value.hpp"
#include "core/receive.hpp"
#include "core/session.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/app/connection/support.hpp"
#include "tests/support/test_game_server.hpp"

namespace quorath {
namespace {

using test_support::AddressFamily;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::concat;
using test_support::DeflateStream;
using test_support::Script;
using test_support::TestGameServer;
using test_support::UnansweredListener;
namespace step = test_support::step;
namespace telnet = test_support::telnet;
using connection_test::joined;
using connection_test::RecordingChannel;

const std::string connecting = R"({"kind":"connecting"})";
const std::string connected = R"({"kind":"connected"})";
const std::string normal_end = R"({"kind":"disconnected","reason":null})";
std::string ended_with(std::string_view reason) {
  return R"({"kind":"disconnected","reason":")" + std::string(reason) + "\"}";
}
std::string text_item(std::string_view text) {
  return R"({"sink":"main","t":"text","text":")" + std::string(text) + R"(","style":{}})";
}
const std::string break_item = R"({"sink":"main","t":"break"})";
std::string echo_item(std::string_view text) {
  return R"({"sink":"main","t":"echo","text":")" + std::string(text) + "\"}";
}
std::string masked_item(bool masked) {
  return std::string(R"({"sink":"main","t":"inputMasked","masked":)") + (masked ? "true" : "false") + "}";
}
std::string events(std::initializer_list<std::string> items) {
  std::string out = R"({"kind":"events","events":[)";
  bool first = true;
  for (const std::string& item : items) {
    out += (first ? "" : ",") + item;
    first = false;
  }
  return out + "]}";
}

// A port on 127.0.0.1 that nothing listens on: bound once to learn a free port, then closed.
std::uint16_t closed_port() {
  auto probe = TestGameServer::start({});
  return probe ? (*probe)->port() : std::uint16_t{1};
}

struct Connection {
  ConnectionTable table;
  RecordingChannel channel;
  ConnectionId id = 0;

  void open(std::string host, std::uint16_t port, SessionConfig config = {},
            std::optional<LoginCredentials> login = std::nullopt,
            std::chrono::milliseconds connect_timeout = default_connect_timeout) {
    id = open_connection(table, ConnectRequest{"main", std::move(host), port, std::move(config),
                                               std::move(login), channel.channel(), connect_timeout});
  }
  // The task uses the table until its very end.
  ~Connection() { channel.wait_released(); }
  // Waits for the end of the task and gives every message it sent.
  std::vector<std::string> finish() {
    EXPECT_TRUE(channel.wait_released()) << joined(channel.messages());
    return channel.messages();
  }
};

TEST(ConnectionTask, WaitingForTheTasksReturnsOnceEveryTaskReleasedItsChannel) {
  auto server = TestGameServer::start(
      {step::send("hello\r\n"), step::pause(std::chrono::milliseconds(300)), step::close()});
  ASSERT_TRUE(server) << server.error();
  Connection first;
  Connection second;
  first.open("127.0.0.1", (*server)->port());
  second.open("127.0.0.1", closed_port());
  wait_for_connection_tasks();
  EXPECT_TRUE(first.channel.wait_released(std::chrono::milliseconds(0)));
  EXPECT_TRUE(second.channel.wait_released(std::chrono::milliseconds(0)));
  EXPECT_EQ(first.table.size() + second.table.size(), 0U);
}

TEST(ConnectionTask, ServerThatClosesAtOnce) {
  auto server = TestGameServer::start({step::close()});
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  EXPECT_EQ(connection.finish(), (std::vector<std::string>{connecting, connected, normal_end}));
  // The task removed its entry before it released the channel.
  EXPECT_EQ(connection.table.size(), 0u);
  EXPECT_EQ(queue_command(connection.table, connection.id, SendLine{"x"}).error(), "not connected");
}

TEST(ConnectionTask, FailuresBeforeConnecting) {
  struct Case {
    const char* name;
    std::string host;
    std::uint16_t port;
    std::string reason_prefix;
  };
  const std::vector<Case> cases = {
      {"refused", "127.0.0.1", closed_port(), "Connection refused (os error 111)"},
      {"refused on an IPv6 literal", "::1", closed_port(), "Connection refused (os error 111)"},
      {"unresolvable", "no-such-host.invalid", 4000, "failed to lookup address information: "},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Connection connection;
    connection.open(row.host, row.port);
    // A line that may still find the connection waiting is dropped with it.
    (void)queue_lines(connection.table, connection.id, {"early"});
    std::vector<std::string> messages = connection.finish();
    ASSERT_EQ(messages.size(), 2u) << joined(messages);
    EXPECT_EQ(messages[0], connecting);
    const std::string expected_start = R"({"kind":"disconnected","reason":")" + row.reason_prefix;
    EXPECT_TRUE(messages[1].starts_with(expected_start)) << messages[1];
    EXPECT_TRUE(messages[1].ends_with("\"}")) << messages[1];
    EXPECT_EQ(queue_lines(connection.table, connection.id, {"late"}).error(), "not connected");
  }
}

// Both families on one port: nothing listens on ::1, the server listens on 127.0.0.1. The first
// address's refusal is not reported once the second connects.
TEST(ConnectionTask, FirstAddressRefusesSecondAccepts) {
  auto server = TestGameServer::start({step::close()});
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = (*server)->port();
  using asio::ip::tcp;
  const std::vector<tcp::endpoint> both = {{asio::ip::make_address("::1"), port},
                                           {asio::ip::make_address("127.0.0.1"), port}};
  auto socket = block_on(connect_first(both));
  ASSERT_TRUE(socket) << socket.error();
  EXPECT_EQ(socket->remote_endpoint().address().to_string(), "127.0.0.1");

  auto none = block_on(connect_first({}));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "could not resolve to any address");
  auto refused = block_on(connect_first({both[0]}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Connection refused (os error 111)");
}

// "localhost" goes through the system resolver (here it names 127.0.0.1 only).
TEST(ConnectionTask, HostNameIsResolved) {
  auto server = TestGameServer::start({step::send("hi\r\n"), step::close()});
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("localhost", (*server)->port());
  EXPECT_EQ(
      connection.finish(),
      (std::vector<std::string>{connecting, connected, events({text_item("hi"), break_item}), normal_end}));
}

TEST(ConnectionTask, IPv6LiteralConnects) {
  auto server = TestGameServer::start({step::send("six\r\n"), step::close()}, AddressFamily::V6);
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("::1", (*server)->port());
  EXPECT_EQ(
      connection.finish(),
      (std::vector<std::string>{connecting, connected, events({text_item("six"), break_item}), normal_end}));
}

// Each read gives one message; its replies reach the server before the next read is made. The
// server only sends its second chunk once it has the reply to its first.
TEST(ConnectionTask, OneMessagePerReadAndRepliesWritten) {
  auto server = TestGameServer::start({
      step::send(concat({bytes_of("Hello"), telnet::command(telnet::WILL, telnet::ECHO), bytes_of("\r\n")})),
      step::expect(telnet::command(telnet::DO, telnet::ECHO)),
      step::send(
          concat({telnet::command(telnet::DO, telnet::TTYPE), telnet::command(telnet::WONT, telnet::ECHO)})),
      step::expect(telnet::command(telnet::WILL, telnet::TTYPE)),
      step::send(Bytes{telnet::IAC, telnet::SB, telnet::TTYPE, 1, telnet::IAC, telnet::SE}),
      step::expect(concat({Bytes{telnet::IAC, telnet::SB, telnet::TTYPE, 0}, bytes_of("pueblo")})),
      step::send("Bye\r\n"),
      step::close(),
  });
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  EXPECT_EQ(connection.finish(), (std::vector<std::string>{
                                     connecting,
                                     connected,
                                     events({text_item("Hello"), break_item, masked_item(true)}),
                                     events({masked_item(false)}),
                                     events({text_item("Bye"), break_item}),
                                     normal_end,
                                 }));
  EXPECT_TRUE((*server)->failures().empty());
  EXPECT_EQ(
      (*server)->received(),
      concat({telnet::command(telnet::DO, telnet::ECHO), telnet::command(telnet::WILL, telnet::TTYPE),
              telnet::command(telnet::DONT, telnet::ECHO), Bytes{telnet::IAC, telnet::SB, telnet::TTYPE, 0},
              bytes_of("pueblo"), Bytes{telnet::IAC, telnet::SE}}));
}

// The main text of "events" messages in order, each break as a line end; the echoes apart.
struct Transcript {
  std::string text;
  std::vector<std::string> echoes;
  std::size_t messages = 0;
};

void add_events_message(Transcript& transcript, const std::string& message) {
  const JsonValue parsed = JsonValue::parse(message, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << message.substr(0, 200);
  if (parsed["kind"] != "events") return;
  ++transcript.messages;
  for (const JsonValue& item : parsed["events"]) {
    if (item["t"] == "text") transcript.text += item["text"].get<std::string>();
    if (item["t"] == "break") transcript.text += '\n';
    if (item["t"] == "echo") transcript.echoes.push_back(item["text"].get<std::string>());
  }
}

// Many reads while lines are queued now and then: the messages, sent by the task's sender thread,
// hold all of the server's text in order, as one receive step over the whole stream makes it, and
// every echo once in the order queued.
TEST(ConnectionTask, AFloodArrivesWholeAndInOrderWithCommandsBetween) {
  Bytes stream;
  Script script;
  for (int part = 0; part < 300; ++part) {
    Bytes chunk;
    for (int line = 0; line < 40; ++line) {
      const std::string text =
          "\x1b[3" + std::to_string(line % 8) + "mpart " + std::to_string(part) + " line " +
          std::to_string(line) + "\x1b[0m " +
          std::string(static_cast<std::size_t>(line * 3), static_cast<char>('a' + line % 26)) + "\r\n";
      chunk.insert(chunk.end(), text.begin(), text.end());
    }
    stream.insert(stream.end(), chunk.begin(), chunk.end());
    script.push_back(step::send(chunk));
  }
  constexpr int lines_queued = 50;
  // Closing with the client's lines unread would reset the connection.
  script.push_back(step::expect("say " + std::to_string(lines_queued - 1) + "\r\n"));
  script.push_back(step::close());
  auto server = TestGameServer::start(script);
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  std::vector<std::string> queued;
  for (int i = 0; i < lines_queued; ++i) {
    // One line after each new message, as long as messages keep coming.
    (void)connection.channel.wait_messages(3 + static_cast<std::size_t>(i), std::chrono::milliseconds(500));
    queued.push_back("say " + std::to_string(i));
    ASSERT_TRUE(queue_lines(connection.table, connection.id, {queued.back()}));
  }
  const std::vector<std::string> messages = connection.finish();
  ASSERT_GE(messages.size(), 3U);
  EXPECT_EQ(messages.front(), connecting);
  EXPECT_EQ(messages[1], connected);
  EXPECT_EQ(messages.back(), normal_end);
  Transcript seen;
  for (const std::string& message : messages) add_events_message(seen, message);

  Session session = new_session({});
  ReceiveBatch whole;
  session_receive(session, stream, whole);
  std::string reference;
  write_batch_message(whole, reference);
  Transcript expected;
  add_events_message(expected, reference);
  EXPECT_GT(seen.messages, 10U);
  EXPECT_EQ(seen.text, expected.text);
  EXPECT_EQ(seen.echoes, queued);
}

// Data that keeps coming does not hold a command back: reads and commands take turns, so a
// Disconnect queued during a flood ends the connection within a read or two.
TEST(ConnectionTask, ADisconnectIsServedDuringAFlood) {
  std::string lines;
  while (lines.size() < (std::size_t{8} << 20)) lines += "the flood goes on and on\r\n";
  auto server = TestGameServer::start({step::send(lines), step::close()});
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  ASSERT_TRUE(connection.channel.wait_messages(5));
  queue_disconnect(connection.table, connection.id);
  // Counted once the Disconnect is queued: what comes after is at most the message in the
  // sender's hand, that of the read being handled, and the end.
  const std::size_t queued_at = connection.channel.messages().size();
  const std::vector<std::string> messages = connection.finish();
  EXPECT_EQ(messages.back(), normal_end);
  EXPECT_LE(messages.size(), queued_at + 3);
}

// Compression starts in the middle of a read and ends in the middle of a later one; the
// server waits for a reply that the client can only give after inflating each part.
TEST(ConnectionTask, CompressedStreamOverTheWire) {
  DeflateStream stream;
  const Bytes ping = telnet::command(telnet::DO, telnet::TTYPE);
  auto server = TestGameServer::start({
      step::send(telnet::command(telnet::WILL, telnet::MCCP2)),
      step::expect(telnet::command(telnet::DO, telnet::MCCP2)),
      step::send(concat(
          {bytes_of("a\r\n"), telnet::mccp2_start(), stream.compress(concat({bytes_of("b\r\n"), ping}))})),
      step::expect(telnet::command(telnet::WILL, telnet::TTYPE)),
      step::send(concat({stream.finish(bytes_of("c\r\n")), bytes_of("d\r\n")})),
      step::close(),
  });
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  const std::string compressed_on = R"({"sink":"main","t":"status","compressed":true,"gmcp":false})";
  EXPECT_EQ(connection.finish(),
            (std::vector<std::string>{
                connecting,
                connected,
                events({text_item("a"), break_item, compressed_on, text_item("b"), break_item}),
                events({text_item("c"), break_item, text_item("d"), break_item}),
                normal_end,
            }));
  EXPECT_TRUE((*server)->failures().empty());
}

TEST(ConnectionTask, GmcpHelloAndSwitchingGmcp) {
  auto server = TestGameServer::start({
      step::send(telnet::command(telnet::WILL, telnet::GMCP)),
      step::expect("Core.Supports.Set"),
  });
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  const std::string gmcp_on = R"({"sink":"main","t":"status","compressed":false,"gmcp":true})";
  const std::string gmcp_off = R"({"sink":"main","t":"status","compressed":false,"gmcp":false})";
  ASSERT_TRUE(connection.channel.wait_messages(3));
  ASSERT_TRUE((*server)->wait_received(bytes_of("Core.Supports.Set")));
  const Bytes hello =
      concat({telnet::command(telnet::DO, telnet::GMCP),
              telnet::gmcp("Core.Hello", R"({"client":"Quorath Client","version":"0.1.12"})")});
  const Bytes received = (*server)->received();
  ASSERT_GT(received.size(), hello.size());
  EXPECT_EQ(Bytes(received.begin(), received.begin() + static_cast<long>(hello.size())), hello);

  // Switching off tells the server; asking again for what holds changes nothing.
  ASSERT_TRUE(queue_command(connection.table, connection.id, SetAllowGmcp{false}));
  ASSERT_TRUE(queue_command(connection.table, connection.id, SetAllowGmcp{false}));
  ASSERT_TRUE(queue_command(connection.table, connection.id, SetCommInMain{false}));
  ASSERT_TRUE((*server)->wait_received(telnet::command(telnet::DONT, telnet::GMCP)));
  queue_disconnect(connection.table, connection.id);
  EXPECT_EQ(connection.finish(), (std::vector<std::string>{connecting, connected, events({gmcp_on}),
                                                           events({gmcp_off}), normal_end}));
}

// Lines queued before the connection is made wait for it; each line is one message, then its
// bytes, in the session's character set.
TEST(ConnectionTask, LinesWhileTheServerIsSilent) {
  auto server = TestGameServer::start({});
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  ASSERT_TRUE(queue_lines(connection.table, connection.id, {"north", "a\xc3\xa7\xc3\xa3o \xe2\x86\x92"}));
  ASSERT_TRUE((*server)->wait_received(bytes_of("?\r\n")));
  EXPECT_EQ((*server)->received(), bytes_of("north\r\na\xe7\xe3o ?\r\n"));
  queue_disconnect(connection.table, connection.id);
  EXPECT_EQ(connection.finish(),
            (std::vector<std::string>{connecting, connected, events({echo_item("north")}),
                                      events({echo_item("a\xc3\xa7\xc3\xa3o \xe2\x86\x92")}), normal_end}));
  // Disconnect half-closes: the server reads the end of the stream.
  EXPECT_TRUE((*server)->wait_finished());
  EXPECT_TRUE((*server)->client_closed());
  EXPECT_EQ(queue_command(connection.table, connection.id, SetCommInMain{true}).error(), "not connected");
  queue_disconnect(connection.table, connection.id);
}

// One connection with the login bob / s3cret against a scripted server, run to its end.
struct LoginSession {
  std::vector<std::string> messages;
  // What the server received.
  Bytes wire;
};
LoginSession log_in_against(const Script& script) {
  auto server = TestGameServer::start(script);
  if (!server) {
    ADD_FAILURE() << server.error();
    return {};
  }
  Connection connection;
  connection.open("127.0.0.1", (*server)->port(), SessionConfig{}, LoginCredentials{"bob", "s3cret"});
  LoginSession run{connection.finish(), {}};
  EXPECT_TRUE((*server)->failures().empty()) << joined(run.messages);
  run.wire = (*server)->received();
  return run;
}

// The stored name goes out at the first prompt, the password at the prompt that masks input. A
// prompt that GA ends is answered in the read that brings it; one that ends in nothing once it
// has stood quiet, in a message of its own.
TEST(ConnectionTask, AutomaticLoginOverTheWire) {
  const Bytes go_ahead = {telnet::IAC, telnet::GA};
  struct Case {
    const char* name;
    Script script;
    std::vector<std::string> messages;
    Bytes wire;
  };
  const std::vector<Case> cases = {
      {"prompts that end in nothing",
       {step::send("Nome: "), step::expect("bob\r\n"), step::send("Senha: "), step::expect("s3cret\r\n"),
        step::send("\r\nBem-vindo\r\n"), step::close()},
       {connecting, connected, events({text_item("Nome: ")}), events({echo_item("bob")}),
        events({text_item("Senha: "), masked_item(true)}),
        // The password is never echoed; sending it ends the prompt line.
        events({break_item, masked_item(false)}), events({break_item, text_item("Bem-vindo"), break_item}),
        normal_end},
       bytes_of("bob\r\ns3cret\r\n")},
      {"prompts that GA ends, the password masked by the server's echo",
       {step::send(concat({bytes_of("Nome: "), go_ahead})), step::expect("bob\r\n"),
        step::send(concat({telnet::command(telnet::WILL, telnet::ECHO), bytes_of("Senha: "), go_ahead})),
        step::expect("s3cret\r\n"), step::close()},
       {connecting, connected, events({text_item("Nome: "), echo_item("bob")}),
        // The server's echo keeps input masked after the password.
        events({text_item("Senha: "), masked_item(true), break_item}), normal_end},
       concat({bytes_of("bob\r\n"), telnet::command(telnet::DO, telnet::ECHO), bytes_of("s3cret\r\n")})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const LoginSession run = log_in_against(row.script);
    EXPECT_EQ(run.messages, row.messages);
    EXPECT_EQ(run.wire, row.wire);
  }
}

// Index of the first message holding `part`, or the count of messages when none does.
std::size_t first_holding(const std::vector<std::string>& messages, std::string_view part) {
  const auto found = std::ranges::find_if(
      messages, [part](const std::string& message) { return message.find(part) != std::string::npos; });
  return static_cast<std::size_t>(found - messages.begin());
}

// A banner that comes in small pieces, each sooner than the quiet time after the one before, is
// no prompt however it is cut: the name goes only after the real prompt has stood quiet. So does
// the password at a prompt cut after the server's echo went on.
TEST(ConnectionTask, AutomaticLoginWaitsOutLinesCutByReads) {
  // Pauses far shorter than the quiet time, so that a busy machine cannot stretch one past it.
  const auto gap = prompt_quiet_time / 10;
  const LoginSession run = log_in_against({
      step::send("Welcome to the lands of Quo"),
      step::pause(gap),
      step::send("rath, where legends"),
      step::pause(gap),
      step::send(" are born.\r\nBy what na"),
      step::pause(gap),
      step::send("me are you known? "),
      step::expect("bob\r\n"),
      step::send(concat({telnet::command(telnet::WILL, telnet::ECHO), bytes_of("Pass")})),
      step::pause(gap),
      step::send("word: "),
      step::expect("s3cret\r\n"),
      step::send("\r\nOk.\r\n"),
      step::close(),
  });
  const std::vector<std::string>& messages = run.messages;
  EXPECT_EQ(run.wire,
            concat({bytes_of("bob\r\n"), telnet::command(telnet::DO, telnet::ECHO), bytes_of("s3cret\r\n")}));
  // Each login line has a message of its own, after the one that completed its prompt.
  const std::size_t name = first_holding(messages, echo_item("bob"));
  ASSERT_LT(name, messages.size()) << joined(messages);
  EXPECT_EQ(messages[name], events({echo_item("bob")}));
  EXPECT_LT(first_holding(messages, "are you known? "), name) << joined(messages);
  const std::size_t password = first_holding(messages, events({break_item}));
  ASSERT_LT(password, messages.size()) << joined(messages);
  EXPECT_LT(first_holding(messages, "word: "), password) << joined(messages);
  EXPECT_LT(name, first_holding(messages, "Pass")) << joined(messages);
}

// Openings recorded from real servers, replayed over the wire: the name and the password are
// each typed exactly once, at their prompts, and the password never reaches the page as text.
// The pauses stand for the time real servers took before prompting.
TEST(ConnectionTask, AutomaticLoginAgainstRealOpenings) {
  using telnet::command;
  using telnet::IAC;
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    Script script;
    Bytes wire;
  };
  const Bytes ttype_send = {IAC, telnet::SB, telnet::TTYPE, 1, IAC, telnet::SE};
  const Bytes ttype_is =
      concat({Bytes{IAC, telnet::SB, telnet::TTYPE, 0}, bytes_of("pueblo"), Bytes{IAC, telnet::SE}});
  const std::vector<Case> cases = {
      {"client detection, terminal type and echo",
       {step::send(concat({bytes_of("Attempting to Detect Client, Please Wait...\r\n"),
                           command(telnet::DO, telnet::TTYPE)})),
        step::expect(command(telnet::WILL, telnet::TTYPE)), step::send(ttype_send), step::expect(ttype_is),
        step::pause(300ms), step::send("By what name do you wish to be known? "), step::expect("bob\r\n"),
        step::send(concat({command(telnet::WILL, telnet::ECHO), bytes_of("Password: ")})),
        step::expect("s3cret\r\n"),
        step::send(concat({command(telnet::WONT, telnet::ECHO), bytes_of("\r\nWelcome.\r\n")})),
        step::expect(command(telnet::DONT, telnet::ECHO)), step::close()},
       concat({command(telnet::WILL, telnet::TTYPE), ttype_is, bytes_of("bob\r\n"),
               command(telnet::DO, telnet::ECHO), bytes_of("s3cret\r\n"),
               command(telnet::DONT, telnet::ECHO)})},
      {"a protocol header line long before the prompt",
       {step::send("#$#mcp version: 2.1 to: 2.1\r\n"), step::pause(300ms), step::send("Name: "),
        step::expect("bob\r\n"), step::send("Password: "), step::expect("s3cret\r\n"),
        step::send("\r\nOk.\r\n"), step::close()},
       bytes_of("bob\r\ns3cret\r\n")},
      {"echo before any text, then a read without text",
       {step::send(command(telnet::WILL, telnet::ECHO)), step::expect(command(telnet::DO, telnet::ECHO)),
        step::send("\r\nDebian GNU/Linux 12\r\n\r\nhost login: "), step::expect("bob\r\n"),
        step::send("bob\r\n"), step::send(Bytes{IAC, 241}), step::pause(300ms), step::send("Password: "),
        step::expect("s3cret\r\n"), step::send("\r\n$ "), step::close()},
       concat({command(telnet::DO, telnet::ECHO), bytes_of("bob\r\ns3cret\r\n")})},
      {"a server that never prompts",
       {step::send("Welcome\r\n"), step::pause(300ms), step::send("Bye\r\n"), step::close()},
       {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const LoginSession run = log_in_against(row.script);
    EXPECT_EQ(run.wire, row.wire) << joined(run.messages);
    for (const std::string& message : run.messages)
      EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
  }
}

// A reconfigure that brings a password for a name already sent logs in at the prompt that waits.
TEST(ConnectionTask, ReconfigureBringsThePassword) {
  auto server = TestGameServer::start({
      step::send("Nome: "),
      step::expect("bob\r\n"),
      step::send("Senha: "),
  });
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port(), SessionConfig{}, LoginCredentials{"bob", std::nullopt});
  ASSERT_TRUE(connection.channel.wait_messages(5));
  ASSERT_TRUE(queue_command(connection.table, connection.id,
                            Reconfigure{SessionConfig{}, LoginCredentials{"bob", "late"}}));
  ASSERT_TRUE((*server)->wait_received(bytes_of("late\r\n")));
  queue_disconnect(connection.table, connection.id);
  EXPECT_EQ(connection.finish(), (std::vector<std::string>{
                                     connecting,
                                     connected,
                                     events({text_item("Nome: ")}),
                                     events({echo_item("bob")}),
                                     events({text_item("Senha: "), masked_item(true)}),
                                     events({break_item, masked_item(false)}),
                                     normal_end,
                                 }));
}

// The keychain may take long to give a login's password: the session waits for it, with
// everything queued behind, but a disconnect ends the connection at once. The passwords here
// never come.
TEST(ConnectionTask, ADisconnectWinsOverAPasswordStillToCome) {
  auto server = TestGameServer::start({step::send("Nome: ")});
  ASSERT_TRUE(server) << server.error();
  auto [connect_sender, connect_password] = make_reply_slot<std::optional<std::string>>();
  Connection at_connect;
  SessionConfig config;
  at_connect.id = open_connection(
      at_connect.table,
      ConnectRequest{"main", "127.0.0.1", (*server)->port(), std::move(config),
                     PendingLogin("bob", std::move(connect_password)), at_connect.channel.channel()});
  ASSERT_TRUE(at_connect.channel.wait_messages(2));
  queue_disconnect(at_connect.table, at_connect.id);
  EXPECT_EQ(at_connect.finish(), (std::vector<std::string>{connecting, connected, normal_end}));
  EXPECT_EQ((*server)->received(0), Bytes{});

  auto [reconfigure_sender, reconfigure_password] = make_reply_slot<std::optional<std::string>>();
  Connection at_reconfigure;
  at_reconfigure.open("127.0.0.1", (*server)->port());
  ASSERT_TRUE(at_reconfigure.channel.wait_messages(3));
  ASSERT_TRUE(
      queue_command(at_reconfigure.table, at_reconfigure.id,
                    Reconfigure{SessionConfig{}, PendingLogin("bob", std::move(reconfigure_password))}));
  ASSERT_TRUE(queue_lines(at_reconfigure.table, at_reconfigure.id, {"look"}));
  queue_disconnect(at_reconfigure.table, at_reconfigure.id);
  EXPECT_EQ(at_reconfigure.finish(),
            (std::vector<std::string>{connecting, connected, events({text_item("Nome: ")}), normal_end}));
  EXPECT_EQ((*server)->received(1), Bytes{});
}

TEST(ConnectionTask, ResetByTheServer) {
  auto server = TestGameServer::start({step::expect("go\r\n"), step::reset()});
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  connection.open("127.0.0.1", (*server)->port());
  ASSERT_TRUE(queue_lines(connection.table, connection.id, {"go"}));
  EXPECT_EQ(connection.finish(),
            (std::vector<std::string>{connecting, connected, events({echo_item("go")}),
                                      ended_with("Connection reset by peer (os error 104)")}));
}

// Text held back by comm-line de-duplication is never shown once the connection ends.
TEST(ConnectionTask, DisconnectDropsHeldText) {
  auto server = TestGameServer::start({
      step::send(telnet::command(telnet::WILL, telnet::GMCP)),
      step::expect("Core.Supports.Set"),
      step::send(
          concat({telnet::gmcp("Comm.Channel.Text", R"({"channel":"ooc","talker":"Ana","text":"Ana: oi"})"),
                  bytes_of("Ana: o")})),
  });
  ASSERT_TRUE(server) << server.error();
  Connection connection;
  SessionConfig config;
  config.comm_in_main = false;
  connection.open("127.0.0.1", (*server)->port(), config);
  ASSERT_TRUE(connection.channel.wait_messages(4));
  queue_disconnect(connection.table, connection.id);
  for (const std::string& message : connection.finish()) {
    EXPECT_EQ(message.find(R"("sink":"main","t":"text")"), std::string::npos) << message;
  }
}

// A host that never answers the handshake: the attempt gives up at its time limit with a reason
// that says so, instead of waiting minutes for the system's retries.
TEST(ConnectionTask, ConnectTimeLimit) {
  auto listener = UnansweredListener::start();
  ASSERT_TRUE(listener) << listener.error();
  const std::string timed_out = ended_with("connection timed out: no answer from the server within 1 second");
  Connection connection;
  connection.open("127.0.0.1", (*listener)->port(), {}, std::nullopt, std::chrono::seconds(1));
  EXPECT_EQ(connection.finish(), (std::vector<std::string>{connecting, timed_out}));

  // Every address gets its own attempt: after the silent one, the next still connects.
  auto server = TestGameServer::start({step::close()});
  ASSERT_TRUE(server) << server.error();
  using asio::ip::tcp;
  const auto loopback = asio::ip::make_address("127.0.0.1");
  auto socket = block_on(connect_first({{loopback, (*listener)->port()}, {loopback, (*server)->port()}},
                                       std::chrono::milliseconds(500)));
  ASSERT_TRUE(socket) << socket.error();
  EXPECT_EQ(socket->remote_endpoint().port(), (*server)->port());
}

// Disconnect, the window's destruction and a closed queue each end the connection at once, also
// while it waits for a handshake that never comes or for a server that reads nothing, and also
// when lines are queued before them. The reason is null as for any disconnect.
TEST(ConnectionTask, DisconnectAlwaysWins) {
  enum class Ending { Disconnect, WindowDestroyed, QueueClosed };
  enum class Stage { Connecting, Writing };
  struct Case {
    const char* name;
    Stage stage;
    Ending ending;
  };
  const std::vector<Case> cases = {
      {"disconnect while connecting", Stage::Connecting, Ending::Disconnect},
      {"window destroyed while connecting", Stage::Connecting, Ending::WindowDestroyed},
      {"queue closed while connecting", Stage::Connecting, Ending::QueueClosed},
      {"disconnect while a write stalls", Stage::Writing, Ending::Disconnect},
      {"window destroyed while a write stalls", Stage::Writing, Ending::WindowDestroyed},
      {"queue closed while a write stalls", Stage::Writing, Ending::QueueClosed},
  };
  auto listener = UnansweredListener::start();
  ASSERT_TRUE(listener) << listener.error();
  auto server = TestGameServer::start({step::stop_reading()});
  ASSERT_TRUE(server) << server.error();
  // Far more than the socket buffers of both ends hold.
  const std::string flood(20U << 20, 'x');
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Connection connection;
    SessionConfig quiet;
    quiet.local_echo = false;
    const bool writing = row.stage == Stage::Writing;
    connection.open("127.0.0.1", writing ? (*server)->port() : (*listener)->port(), quiet);
    std::vector<std::string> expected = {connecting};
    if (writing) {
      ASSERT_TRUE(queue_lines(connection.table, connection.id, {flood, "after"}));
      // The flood's break is sent before its write begins, which then never completes.
      ASSERT_TRUE(connection.channel.wait_messages(3));
      expected.insert(expected.end(), {connected, events({break_item})});
    } else {
      // Lines queued during the attempt are dropped with it.
      ASSERT_TRUE(queue_lines(connection.table, connection.id, {"early"}));
    }
    switch (row.ending) {
      case Ending::Disconnect:
        queue_disconnect(connection.table, connection.id);
        break;
      case Ending::WindowDestroyed:
        EXPECT_EQ(connection.table.disconnect_window("main"), 1u);
        break;
      case Ending::QueueClosed:
        // Removing the entry releases the last sender.
        connection.table.remove(connection.id);
        break;
    }
    expected.push_back(normal_end);
    // Well before the minutes the handshake or the server would take.
    EXPECT_TRUE(connection.channel.wait_released(std::chrono::seconds(5)));
    EXPECT_EQ(connection.channel.messages(), expected);
  }
}

} // namespace
} // namespace quorath
