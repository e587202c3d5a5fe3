// The connection table, the command queueing on top of it and the window-destroyed hook,
// with real queues and no tasks: what a task would receive is read from its queue.
#include "app/connection/connection_manager.hpp"
#include "app/connection/connection_table.hpp"

#include <gtest/gtest.h>

namespace quorath {
namespace {

// Pairs an id with the receiving end of its queue, so a test can read what a connection task would
// have been sent.
struct Registered {
  ConnectionId id;
  CommandReceiver receiver;
};

// Creates a fresh queue, moves its sender into the table under the given id and label, and returns
// the receiver.
Registered register_in(ConnectionTable& table, ConnectionId id, std::string label) {
  auto [sender, receiver] = UnboundedQueue<ConnectionCommand>::create();
  table.insert(id, ConnectionEntry{std::move(label), std::move(sender)});
  return {id, std::move(receiver)};
}

// Empties the queue without blocking, returning items in queued order. It stops as soon as
// try_receive yields nothing.
std::vector<ConnectionCommand> drain(CommandReceiver& receiver) {
  std::vector<ConnectionCommand> out;
  while (auto item = receiver.try_receive()) out.push_back(std::move(*item));
  return out;
}

TEST(ConnectionTable, LookupsAndQueueing) {
  ConnectionTable table;
  Registered open = register_in(table, 5, "main");
  Registered ended = register_in(table, 6, "main");
  // Closing the receiver makes id 6 look like a task that has ended but whose entry is still in
  // the table.
  ended.receiver.close();

  EXPECT_EQ(table.find(99).error(), "not connected");
  EXPECT_TRUE(table.find(5));
  EXPECT_EQ(queue_command(table, 99, SetCommInMain{true}).error(), "not connected");
  // The entry of an ended task may still be there for a moment; its queue refuses.
  EXPECT_EQ(queue_command(table, 6, SetAllowGmcp{true}).error(), "not connected");
  EXPECT_EQ(queue_lines(table, 6, {"a", "b"}).error(), "not connected");
  EXPECT_TRUE(queue_lines(table, 99, {})); // no lines, no lookup
  // The result of queue_disconnect is not checked. These two calls only show that an unknown or
  // closed id is tolerated.
  queue_disconnect(table, 99);
  queue_disconnect(table, 6);

  ASSERT_TRUE(queue_lines(table, 5, {"one", "", "three"}));
  ASSERT_TRUE(queue_command(table, 5, SetAllowGmcp{false}));
  queue_disconnect(table, 5);
  std::vector<ConnectionCommand> got = drain(open.receiver);
  // Three lines, one command and one disconnect give five items in that order. The empty middle
  // line is kept as a SendLine of its own.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(std::get<SendLine>(got[0]).text, "one");
  EXPECT_EQ(std::get<SendLine>(got[1]).text, "");
  EXPECT_EQ(std::get<SendLine>(got[2]).text, "three");
  EXPECT_FALSE(std::get<SetAllowGmcp>(got[3]).allowed);
  EXPECT_TRUE(std::holds_alternative<Disconnect>(got[4]));

  table.remove(5);
  EXPECT_EQ(table.find(5).error(), "not connected");
  // Only id 6 is left: a closed queue does not take its entry out of the table.
  EXPECT_EQ(table.size(), 1u);
  table.remove(5); // removing twice is harmless
}

// insert on an existing id replaces the entry instead of keeping the first one. Later commands
// reach only the second receiver.
TEST(ConnectionTable, InsertReplacesAnEntryWithTheSameId) {
  ConnectionTable table;
  Registered first = register_in(table, 1, "main");
  Registered second = register_in(table, 1, "window-1");
  EXPECT_EQ(table.size(), 1u);
  ASSERT_TRUE(queue_command(table, 1, SetCommInMain{false}));
  EXPECT_TRUE(drain(first.receiver).empty());
  EXPECT_EQ(drain(second.receiver).size(), 1u);
  // The replaced sender was released: its queue is closed for its receiver.
  EXPECT_TRUE(first.receiver.is_closed());
}

TEST(ConnectionTable, DestroyedWindowDisconnectsOnlyItsConnections) {
  ConnectionTable table;
  Registered main_a = register_in(table, 1, "main");
  Registered chat = register_in(table, 2, "main-chat");
  Registered main_b = register_in(table, 3, "main");
  Registered other = register_in(table, 4, "window-1");
  Registered prefix = register_in(table, 5, "mai");

  // Labels match whole, so "main-chat" and "mai" are untouched, and only ids 1 and 3 are told to
  // disconnect.
  EXPECT_EQ(table.disconnect_window("main"), 2u);
  for (Registered* told : {&main_a, &main_b}) {
    std::vector<ConnectionCommand> got = drain(told->receiver);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Disconnect>(got[0]));
  }
  for (Registered* untouched : {&chat, &other, &prefix}) EXPECT_TRUE(drain(untouched->receiver).empty());
  // Entries stay until their tasks remove them.
  EXPECT_EQ(table.size(), 5u);
}

// Uses the process-wide table with a fresh id from next_connection_id. It removes its entry at the
// end so the shared table is left as it was found.
TEST(ConnectionTable, WindowHookActsOnlyOnDestruction) {
  auto [sender, receiver] = UnboundedQueue<ConnectionCommand>::create();
  const ConnectionId id = next_connection_id();
  connection_table().insert(id, ConnectionEntry{"hook-test-window", std::move(sender)});
  const ShellWindow window(nullptr, "hook-test-window");
  for (WindowEvent event : {WindowEvent::CloseRequested, WindowEvent::Focused, WindowEvent::Unfocused,
                            WindowEvent::Moved, WindowEvent::Resized}) {
    on_window_destroyed(window, event);
  }
  EXPECT_FALSE(receiver.try_receive());
  on_window_destroyed(window, WindowEvent::Destroyed);
  auto got = receiver.try_receive();
  ASSERT_TRUE(got);
  EXPECT_TRUE(std::holds_alternative<Disconnect>(*got));
  EXPECT_TRUE(find_connection(id));
  connection_table().remove(id);
  EXPECT_EQ(find_connection(id).error(), "not connected");
}

// The password source is read only when a non-empty user name is given. A world with no stored
// password gives the name with no password, and the counter confirms exactly two reads.
TEST(ConnectionTable, LoginCredentials) {
  int reads = 0;
  PasswordSource passwords = [&reads](const std::string& world) -> std::optional<std::string> {
    ++reads;
    if (world == "quorath") return "s3cret";
    return std::nullopt;
  };
  EXPECT_EQ(login_credentials(std::nullopt, "quorath", passwords), std::nullopt);
  EXPECT_EQ(login_credentials(std::string(), "quorath", passwords), std::nullopt);
  EXPECT_EQ(reads, 0); // no user name, no keychain read
  EXPECT_EQ(login_credentials(std::string("bob"), "quorath", passwords), (LoginCredentials{"bob", "s3cret"}));
  EXPECT_EQ(login_credentials(std::string("bob"), "elsewhere", passwords),
            (LoginCredentials{"bob", std::nullopt}));
  EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace quorath
