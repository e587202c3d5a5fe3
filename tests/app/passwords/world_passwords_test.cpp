#include <gtest/gtest.h>

#include "app/dispatch/dispatch.hpp"
#include "app/passwords/world_passwords.hpp"
#include "platform/keychain/keychain.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

CommandAnswer run(const std::string& command, const JsonValue& payload) {
  testing::FakeBridge bridge;
  EXPECT_TRUE(dispatch_command(bridge.call(command, payload))) << command;
  auto answers = bridge.recorder->answers();
  EXPECT_EQ(answers.size(), 1U) << command;
  return answers.empty() ? CommandAnswer::none() : answers[0];
}

const CommandAnswer yes = CommandAnswer::json_text("true");
const CommandAnswer no = CommandAnswer::json_text("false");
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
  EXPECT_EQ(stored_world_password("Quorath"), "s\xC3\xA9nha \xE2\x82\xAC");
  // The account is the world id exactly: no trimming or case folding.
  EXPECT_EQ(stored_world_password("quorath"), std::nullopt);
  EXPECT_EQ(stored_world_password("Quorath "), std::nullopt);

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
  auto item = KeychainItem::create(world_password_service, "Empty");
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->set_password(""));
  EXPECT_EQ(run("has_world_password", {{"worldId", "Empty"}}), yes);
  EXPECT_EQ(stored_world_password("Empty"), "");

  auto latin1 = KeychainItem::create(world_password_service, "Latin1");
  ASSERT_TRUE(latin1);
  ASSERT_TRUE(latin1->set_secret_bytes("s\xE9nha"));
  EXPECT_EQ(latin1->get_password().error().kind, KeychainErrorKind::BadEncoding);
  EXPECT_EQ(run("has_world_password", {{"worldId", "Latin1"}}), no);
  EXPECT_EQ(stored_world_password("Latin1"), std::nullopt);
  ASSERT_TRUE(latin1->delete_password());
  EXPECT_EQ(latin1->delete_password().error().kind, KeychainErrorKind::NoEntry);
}

TEST(WithSecretService, EmptyWorldIdNeverReachesTheKeychain) {
  EXPECT_EQ(run("set_world_password", {{"worldId", ""}, {"password", "x"}}),
            CommandAnswer::error(invalid_account));
  EXPECT_EQ(run("set_world_password", {{"worldId", ""}}), CommandAnswer::error(invalid_account));
  EXPECT_EQ(run("has_world_password", {{"worldId", ""}}), no);
  EXPECT_EQ(stored_world_password(""), std::nullopt);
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

// Runs under without_keyring.sh: a session bus with no Secret Service.
TEST(WithoutSecretService, ReadsGiveNoPasswordAndStoresAnswerTheKeychainsText) {
  EXPECT_EQ(run("has_world_password", {{"worldId", "Quorath"}}), no);
  EXPECT_EQ(stored_world_password("Quorath"), std::nullopt);
  auto stored = run("set_world_password", {{"worldId", "Quorath"}, {"password", "hunter2"}});
  ASSERT_EQ(stored.kind, CommandAnswer::Kind::Error);
  EXPECT_TRUE(stored.text.starts_with("Platform secure storage failure: ")) << stored.text;
  EXPECT_EQ(stored.text.find("hunter2"), std::string::npos) << "the password never appears in an error";
  auto removed = run("set_world_password", {{"worldId", "Quorath"}});
  EXPECT_EQ(removed.kind, CommandAnswer::Kind::Error);
}

} // namespace
} // namespace quorath
