/*
 * Exercises the world password commands set_world_password and has_world_password through the
 * dispatcher, and reads stored_world_password directly. One group of tests runs against a real
 * Secret Service and one without it. run dispatches a single call on a fresh FakeBridge and waits,
 * because keychain answers arrive from a separate lane after dispatch has returned. The tests pin
 * that an absent, null or empty password removes the entry and that an empty or NUL-holding world
 * id is refused. They also check that undecodable secrets read as absent and that answers keep
 * call order while the keychain lane is blocked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/connection/connection_manager.hpp"
#include "app/dispatch/dispatch.hpp"
#include "app/passwords/world_passwords.hpp"
#include "platform/keychain/keychain.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"
#include "tests/support/test_game_server.hpp"

namespace quorath {
namespace {

// Exactly one answer is expected. If there is none, the result is CommandAnswer::none.
CommandAnswer run(const std::string& command, const JsonValue& payload) {
  testing::FakeBridge bridge;
  EXPECT_TRUE(dispatch_command(bridge.call(command, payload))) << command;
  // The keychain answers from its lane, after the dispatcher has returned.
  (void)bridge.recorder->wait_for_answer();
  auto answers = bridge.recorder->answers();
  EXPECT_EQ(answers.size(), 1U) << command;
  return answers.empty() ? CommandAnswer::none() : answers[0];
}

const CommandAnswer yes = CommandAnswer::json_text("true");
const CommandAnswer no = CommandAnswer::json_text("false");
// The keychain's refusal of an empty account, passed through as the answer text.
const std::string invalid_account = "Attribute account: cannot be empty is invalid";

// Runs under with_keyring.sh: a real gnome-keyring in a private D-Bus session.
TEST(WithSecretService, StoresReplacesAndRemovesAWorldsPassword) {
  const JsonValue world = {{"worldId", "Quorath"}};
  EXPECT_EQ(run("has_world_password", world), no);
  EXPECT_EQ(run("set_world_password", {{"worldId", "Quorath"}, {"password", "first"}}),
            CommandAnswer::null());
  EXPECT_EQ(run("has_world_password", world), yes);
  EXPECT_EQ(run("set_world_password", {{"worldId", "Quorath"}, {"password", "s\xC3\xA9nha \xE2\x82\xAC"}}),
            CommandAnswer::null());
  // The stored UTF-8 bytes come back exactly as given.
  EXPECT_EQ(stored_world_password("Quorath"), "s\xC3\xA9nha \xE2\x82\xAC");
  // The account is the world id exactly: no trimming or case folding.
  EXPECT_EQ(stored_world_password("quorath"), std::nullopt);
  EXPECT_EQ(stored_world_password("Quorath "), std::nullopt);

  // There are three ways to remove a password: leaving the key out, passing null, and passing an
  // empty string. Each pass stores a password first, so the removal always has something to
  // remove.
  for (JsonValue removal :
       {JsonValue{{"worldId", "Quorath"}}, JsonValue{{"worldId", "Quorath"}, {"password", nullptr}},
        JsonValue{{"worldId", "Quorath"}, {"password", ""}}}) {
    EXPECT_EQ(run("set_world_password", {{"worldId", "Quorath"}, {"password", "again"}}),
              CommandAnswer::null());
    EXPECT_EQ(run("set_world_password", removal), CommandAnswer::null()) << removal.dump();
    EXPECT_EQ(run("has_world_password", world), no) << removal.dump();
    // Removing what is not stored is no error.
    EXPECT_EQ(run("set_world_password", removal), CommandAnswer::null()) << removal.dump();
  }
}

TEST(WithSecretService, EmptyAndUndecodableSecrets) {
  // KeychainItem is used directly to store an empty secret. Through the command an empty password
  // would mean removal, but a stored empty one still counts as present.
  auto item = KeychainItem::create(world_password_service, "Empty");
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->set_password(""));
  EXPECT_EQ(run("has_world_password", {{"worldId", "Empty"}}), yes);
  EXPECT_EQ(stored_world_password("Empty"), "");

  auto latin1 = KeychainItem::create(world_password_service, "Latin1");
  ASSERT_TRUE(latin1);
  // These secret bytes are not valid UTF-8. Reading them gives BadEncoding, so has_world_password
  // says no and stored_world_password gives nothing.
  ASSERT_TRUE(latin1->set_secret_bytes("s\xE9nha"));
  EXPECT_EQ(latin1->get_password().error().kind, KeychainErrorKind::BadEncoding);
  EXPECT_EQ(run("has_world_password", {{"worldId", "Latin1"}}), no);
  EXPECT_EQ(stored_world_password("Latin1"), std::nullopt);
  ASSERT_TRUE(latin1->delete_password());
  // The first delete succeeds, and a second finds no entry.
  EXPECT_EQ(latin1->delete_password().error().kind, KeychainErrorKind::NoEntry);
}

TEST(WithSecretService, EmptyWorldIdNeverReachesTheKeychain) {
  EXPECT_EQ(run("set_world_password", {{"worldId", ""}, {"password", "x"}}),
            CommandAnswer::error(invalid_account));
  EXPECT_EQ(run("set_world_password", {{"worldId", ""}}), CommandAnswer::error(invalid_account));
  // The set calls are refused with the keychain's text, but asking about an empty id simply
  // answers no.
  EXPECT_EQ(run("has_world_password", {{"worldId", ""}}), no);
  EXPECT_EQ(stored_world_password(""), std::nullopt);
}

TEST(WithSecretService, AWorldIdHoldingANulIsRefusedAndTouchesNoOtherWorld) {
  const std::string with_nul("Arena\0zzz", 9);
  const CommandAnswer refused = CommandAnswer::error("Attribute account: cannot hold a NUL byte is invalid");
  EXPECT_EQ(run("set_world_password", {{"worldId", "Arena"}, {"password", "mine"}}), CommandAnswer::null());
  EXPECT_EQ(run("set_world_password", {{"worldId", with_nul}, {"password", "theirs"}}), refused);
  EXPECT_EQ(run("set_world_password", {{"worldId", with_nul}}), refused);
  EXPECT_EQ(run("has_world_password", {{"worldId", with_nul}}), no);
  EXPECT_EQ(stored_world_password(with_nul), std::nullopt);
  // The password stored under "Arena" survives both refused calls, so the id is not cut short at
  // the NUL.
  EXPECT_EQ(stored_world_password("Arena"), "mine");
  // Removes the password this test stored.
  EXPECT_EQ(run("set_world_password", {{"worldId", "Arena"}}), CommandAnswer::null());
}

TEST(WithSecretService, MixedPasswordCallsAreAnsweredInTheOrderOfTheirCalls) {
  testing::FakeBridge page; // one sink sees every answer in the order it arrives
  std::vector<CommandAnswer> expected;
  const CommandAnswer missing =
      CommandAnswer::error("command `has_world_password` is missing required key `worldId`");
  // 200 calls cycle through four kinds. Case 2 is refused by the dispatcher, yet its answer still
  // has to come in its turn among the keychain answers.
  for (int i = 0; i < 200; ++i) {
    switch (i % 4) {
      case 0:
        ASSERT_TRUE(dispatch_command(
            page.call("set_world_password", JsonValue{{"worldId", "Order"}, {"password", "p"}})));
        expected.push_back(CommandAnswer::null());
        break;
      case 1:
        ASSERT_TRUE(dispatch_command(page.call("has_world_password", JsonValue{{"worldId", "Order"}})));
        expected.push_back(yes);
        break;
      case 2:
        ASSERT_TRUE(dispatch_command(page.call("has_world_password", JsonValue::object())));
        expected.push_back(missing);
        break;
      default:
        ASSERT_TRUE(dispatch_command(page.call("set_world_password", JsonValue{{"worldId", "Order"}})));
        expected.push_back(CommandAnswer::null());
        break;
    }
  }
  std::vector<CommandAnswer> answers;
  // Polls every 10 ms for up to 6000 rounds, about 60 seconds, until all answers are in.
  for (int wait = 0; wait < 6000 && answers.size() < expected.size(); ++wait) {
    answers = page.recorder->answers();
    if (answers.size() < expected.size()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(answers, expected);
}

TEST(WithSecretService, ArgumentErrorsTouchNothing) {
  EXPECT_EQ(run("set_world_password", {{"password", "x"}}),
            CommandAnswer::error("command `set_world_password` is missing required key `worldId`"));
  EXPECT_EQ(run("set_world_password", {{"worldId", "W"}, {"password", 5}}),
            CommandAnswer::error("invalid argument `password` of command `set_world_password`: invalid type: "
                                 "integer `5`, expected a string"));
  EXPECT_EQ(stored_world_password("W"), std::nullopt);
  EXPECT_EQ(run("has_world_password", JsonValue::object()),
            CommandAnswer::error("command `has_world_password` is missing required key `worldId`"));
}

// A keyring that asks the user to unlock it holds its caller for as long as the user takes. Here
// a job that waits for the test holds the keychain's lane the same way.
TEST(WithSecretService, ASlowKeychainNeverHoldsTheThreadThatDeliversPageCalls) {
  using namespace test_support;
  std::promise<void> unlock;
  // This job blocks the keychain lane until unlock is set. The shared future can be copied into
  // the lambda.
  keychain_lane().post([unlocked = unlock.get_future().share()] { unlocked.wait(); });

  // The server prompts for a name and a password and expects bob and pw, so the login succeeds
  // only if connect uses the password stored above.
  auto server = TestGameServer::start(
      {step::send("Nome: "), step::expect("bob\r\n"), step::send("Senha: "), step::expect("pw\r\n")});
  ASSERT_TRUE(server) << server.error();
  testing::FakeBridge store, ask, connect, other, refused;
  ASSERT_TRUE(
      dispatch_command(store.call("set_world_password", JsonValue{{"worldId", "Slow"}, {"password", "pw"}})));
  ASSERT_TRUE(dispatch_command(ask.call("has_world_password", JsonValue{{"worldId", "Slow"}})));
  ASSERT_TRUE(dispatch_command(connect.call("connect", JsonValue{{"host", "127.0.0.1"},
                                                                 {"port", (*server)->port()},
                                                                 {"config", JsonValue::object()},
                                                                 {"worldId", "Slow"},
                                                                 {"username", "bob"},
                                                                 {"onEvent", "channel:1"}})));
  // Every call has returned: the thread that delivers page calls is free and the connection is
  // under way. The answers keep the order of the calls, so those after the keychain's wait
  // their turn, an argument refusal of a keychain call included.
  ASSERT_TRUE(dispatch_command(other.call("is_dev_build")));
  ASSERT_TRUE(dispatch_command(refused.call("has_world_password", JsonValue::object())));
  for (auto* waiting : {&store, &ask, &connect, &other, &refused})
    EXPECT_TRUE(waiting->recorder->answers().empty());

  // Once the keychain answers, the calls are served in the order they came: the question sees
  // the stored password, and so does the connection's login.
  unlock.set_value();
  EXPECT_EQ(store.recorder->wait_for_answer(), CommandAnswer::null());
  EXPECT_EQ(ask.recorder->wait_for_answer(), yes);
  const auto id = connect.recorder->wait_for_answer();
  ASSERT_TRUE(id);
  // is_dev_build answers false, and only after the keychain calls ahead of it.
  EXPECT_EQ(other.recorder->wait_for_answer(), no);
  EXPECT_EQ(refused.recorder->wait_for_answer(),
            CommandAnswer::error("command `has_world_password` is missing required key `worldId`"));
  // Both login lines reached the server, so the connection read the password stored just before
  // it.
  EXPECT_TRUE((*server)->wait_received(bytes_of("bob\r\npw\r\n")));
  // The id comes from the connect answer, and the disconnect ends connection 1.
  ASSERT_TRUE(dispatch_command(connect.call("disconnect", JsonValue{{"id", JsonValue::parse(id->text)}})));
  wait_for_connection_tasks();
  EXPECT_EQ(connect.recorder->ended(), std::vector<std::uint64_t>{1});
  // Removes the Slow password, leaving the keyring as the test found it.
  EXPECT_EQ(run("set_world_password", {{"worldId", "Slow"}}), CommandAnswer::null());
}

// Runs under without_keyring.sh: a session bus with no Secret Service.
TEST(WithoutSecretService, ReadsGiveNoPasswordAndStoresAnswerTheKeychainsText) {
  // With no Secret Service, reads report no password rather than an error.
  EXPECT_EQ(run("has_world_password", {{"worldId", "Quorath"}}), no);
  EXPECT_EQ(stored_world_password("Quorath"), std::nullopt);
  auto stored = run("set_world_password", {{"worldId", "Quorath"}, {"password", "hunter2"}});
  ASSERT_EQ(stored.kind, CommandAnswer::Kind::Error);
  // Store errors carry the keychain's prefix, and the checks below confirm they never echo the
  // password.
  EXPECT_TRUE(stored.text.starts_with("Platform secure storage failure: ")) << stored.text;
  EXPECT_EQ(stored.text.find("hunter2"), std::string::npos) << "the password never appears in an error";
  auto removed = run("set_world_password", {{"worldId", "Quorath"}});
  // Removal also fails here instead of reporting that there was nothing to remove.
  EXPECT_EQ(removed.kind, CommandAnswer::Kind::Error);
}

} // namespace
} // namespace quorath
