/*
 * Checks the page bridge's messages in two steps. read_page_message turns an envelope text into a
 * PageMessage or an error text, and render flattens either into one line so a table can compare
 * them. route_page_message then sends a message to the shell's operations or to the command
 * dispatcher, after asking the access policy. FakeBridge supplies the page, the app and a reply
 * recorder, so each case can check the answers given, the replies released unanswered, and which
 * side was called.
 */
#include "platform/bridge/page_message.hpp"

#include <gtest/gtest.h>

#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

using testing::FakeBridge;

// A message as "invoke name <payload JSON>", "shell name bytes [..]" or "ERR: text".
std::string render(const std::expected<PageMessage, std::string>& message) {
  // An error is shown with its text, so cases can match the exact message read_page_message gives.
  if (!message) return "ERR: " + message.error();
  std::string text = message->kind == PageMessageKind::Shell ? "shell " : "invoke ";
  text += message->name + " ";
  // Byte payloads are marked with "bytes " before their list, so a byte list such as [82,73,0,255]
  // can't be confused with JSON arguments of the same shape.
  if (const auto* bytes = std::get_if<RawBytes>(&message->payload))
    return text + "bytes " + write_compact_json(JsonValue(*bytes));
  return text + write_compact_json(std::get<JsonValue>(message->payload));
}

// Per the table, args is itself JSON held in a text and is parsed a second time. Missing args
// become {}, the text "null" stays null, and args given as an object count as absent. Each bytes
// value must be an integer from 0 to 255.
TEST(PageMessage, ReadsTheEnvelopeOfThePagesBridgeScript) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"kind":"invoke","cmd":"connect","args":"{\"port\":23}"})", R"(invoke connect {"port":23})"},
      {R"({"kind":"shell","cmd":"window.set_title","args":"{\"title\":\"x\"}"})",
       R"(shell window.set_title {"title":"x"})"},
      {R"({"kind":"invoke","cmd":"platform","args":"null"})", "invoke platform null"},
      {R"({"kind":"invoke","cmd":"platform"})", "invoke platform {}"},
      {R"({"kind":"invoke","cmd":"raw","bytes":[82,73,0,255]})", "invoke raw bytes [82,73,0,255]"},
      {R"({"kind":"invoke","cmd":"raw","bytes":[]})", "invoke raw bytes []"},
      // Bytes win over arguments; arguments that are not a text count as absent.
      {R"({"kind":"invoke","cmd":"raw","bytes":[0],"args":"{}"})", "invoke raw bytes [0]"},
      {R"({"kind":"invoke","cmd":"x","args":{"a":1}})", "invoke x {}"},
      {R"({"kind":"invoke","cmd":"x","args":"{"})", "ERR: the arguments of x are not JSON"},
      {R"({"kind":"invoke","cmd":"x","bytes":[256]})", "ERR: the bytes of x are not a list of byte values"},
      {R"({"kind":"invoke","cmd":"x","bytes":[-1]})", "ERR: the bytes of x are not a list of byte values"},
      {R"({"kind":"invoke","cmd":"x","bytes":[1.5]})", "ERR: the bytes of x are not a list of byte values"},
      {R"({"kind":"invoke","cmd":"x","bytes":[1,"2"]})", "ERR: the bytes of x are not a list of byte values"},
      {R"({"kind":"invoke","cmd":"x","bytes":"AA=="})", "ERR: the bytes of x are not a list of byte values"},
      {R"({"kind":"invoke","cmd":"x","bytes":null})", "ERR: the bytes of x are not a list of byte values"},
      {R"({"kind":"other","cmd":"x"})", "ERR: malformed page call"},
      {R"({"kind":"invoke"})", "ERR: malformed page call"},
      {R"({"kind":1,"cmd":"x"})", "ERR: malformed page call"},
      {R"({"cmd":"x"})", "ERR: malformed page call"},
      {R"(["invoke","x"])", "ERR: malformed page call"},
      {"not json", "ERR: malformed page call"},
      {"", "ERR: malformed page call"},
  };
  // The input text is streamed on failure, so a failing row names its envelope.
  for (const Case& c : cases) EXPECT_EQ(render(read_page_message(c.text)), c.expected) << c.text;
}

// The first two route members are both given the same policy; the third is the dispatcher, whose
// true or false becomes the routing result for invoke messages.
TEST(PageMessage, RoutesShellOperationsAndCommandsUnderTheAccessPolicy) {
  // The policy lets through the names that begin with "ok".
  auto allowed = [](std::string_view name) { return name.starts_with("ok"); };
  // Each call that reaches the dispatcher is recorded as "name payload", the same form the Case
  // table uses.
  std::vector<std::string> dispatched;
  const PageRoutes routes{
      allowed, allowed, [&](CommandCall call) {
        dispatched.push_back(call.name + " " + write_compact_json(std::get<JsonValue>(call.payload)));
        // Returning false without answering is how "ok_unknown" is turned down; the table then
        // expects the reply to be released unanswered.
        if (call.name == "ok_unknown") return false;
        call.reply.answer(CommandAnswer::json_text("1"));
        return true;
      }};
  std::vector<std::string> served;
  // Only "ok_served" gets an answer. Returning nullopt for any other name leads route_page_message
  // to answer "operation … is not available in this shell".
  const ShellOperationServer shell = [&](std::string_view name,
                                         const JsonValue& args) -> std::optional<CommandAnswer> {
    served.push_back(std::string(name) + " " + write_compact_json(args));
    if (name == "ok_served") return CommandAnswer::json_text("2");
    return std::nullopt;
  };

  struct Case {
    PageMessageKind kind;
    const char* name;
    CommandPayload payload;
    bool taken;
    std::optional<CommandAnswer> answer; // none: released unanswered
    const char* dispatched;              // what reached the dispatcher, if anything
    const char* served;                  // what reached the shell's operations, if anything
  };
  // Per the table, a shell message is always taken. It gets an answer even when the policy denies
  // it, and then neither side is called. An invoke message that is denied is not taken, gets no
  // answer and calls no one.
  const Case cases[] = {
      {PageMessageKind::Shell, "ok_served", JsonValue{{"a", 1}}, true, CommandAnswer::json_text("2"), nullptr,
       R"(ok_served {"a":1})"},
      // A raw payload has no keys: the operation sees an empty object.
      {PageMessageKind::Shell, "ok_served", RawBytes{1, 2}, true, CommandAnswer::json_text("2"), nullptr,
       "ok_served {}"},
      {PageMessageKind::Shell, "ok_nobody", JsonValue::object(), true,
       CommandAnswer::error("operation ok_nobody is not available in this shell"), nullptr, "ok_nobody {}"},
      {PageMessageKind::Shell, "denied", JsonValue::object(), true,
       CommandAnswer::error("operation denied is not allowed for the page"), nullptr, nullptr},
      {PageMessageKind::Invoke, "ok_cmd", JsonValue{{"b", 2}}, true, CommandAnswer::json_text("1"),
       R"(ok_cmd {"b":2})", nullptr},
      {PageMessageKind::Invoke, "ok_unknown", JsonValue::object(), false, std::nullopt, "ok_unknown {}",
       nullptr},
      // Names outside the policy never reach the dispatcher.
      {PageMessageKind::Invoke, "denied", JsonValue::object(), false, std::nullopt, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh bridge for each case, so the recorder's answers and unanswered count belong to that
    // case alone.
    FakeBridge bridge;
    dispatched.clear();
    served.clear();
    const bool taken = route_page_message(PageMessage{c.kind, c.name, c.payload}, routes, shell, bridge.page,
                                          bridge.app(), ReplyHandle(bridge.recorder));
    EXPECT_EQ(taken, c.taken) << c.name;
    const auto answers = bridge.recorder->answers();
    if (c.answer) {
      // Compares the whole list, so a second answer on the same reply would fail the case too.
      EXPECT_EQ(answers, std::vector{*c.answer}) << c.name;
    } else {
      EXPECT_TRUE(answers.empty()) << c.name;
      // One unanswered reply means the handle was let go without an answer, rather than never
      // used.
      EXPECT_EQ(bridge.recorder->unanswered(), 1) << c.name;
    }
    EXPECT_EQ(dispatched, c.dispatched ? std::vector<std::string>{c.dispatched} : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(served, c.served ? std::vector<std::string>{c.served} : std::vector<std::string>{}) << c.name;
  }
}

// A null policy lets every name through. A null shell server answers each shell message with the
// not-available error, and an empty PageRoutes has no dispatcher, so invoke messages are not
// taken.
TEST(PageMessage, WithoutAPolicyOrAShellEveryCommandGoesThrough) {
  FakeBridge bridge;
  int calls = 0;
  // The comma expression counts the call and then reports it taken.
  const PageRoutes routes{nullptr, nullptr, [&](CommandCall) { return ++calls, true; }};
  EXPECT_TRUE(route_page_message(PageMessage{PageMessageKind::Invoke, "any", JsonValue::object()}, routes,
                                 nullptr, bridge.page, bridge.app(), ReplyHandle(bridge.recorder)));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(route_page_message(PageMessage{PageMessageKind::Shell, "op", JsonValue::object()}, routes,
                                 nullptr, bridge.page, bridge.app(), ReplyHandle(bridge.recorder)));
  EXPECT_EQ(bridge.recorder->answers(),
            std::vector{CommandAnswer::error("operation op is not available in this shell")});
  // No dispatcher: nothing takes a command.
  EXPECT_FALSE(route_page_message(PageMessage{PageMessageKind::Invoke, "any", JsonValue::object()},
                                  PageRoutes{}, nullptr, bridge.page, bridge.app(),
                                  ReplyHandle(bridge.recorder)));
}

} // namespace
} // namespace quorath
