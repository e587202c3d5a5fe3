/*
 * Tests the command bridge as seen from native code. ArgumentReader turns a call's JSON arguments
 * into typed values or error texts that read like the page's deserializer; AnswerOrder releases
 * answers in the order the calls were made; ManagedState and ReplyHandle enforce one registration
 * per type and one answer per call; UiEventChannel numbers its messages; and the page-channel and
 * JSON-error helpers format text. Every call is built through a FakeBridge, whose Recorder
 * captures answers, messages and ended channels for the checks. The read helper flattens each
 * reader result into one comparable string.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/bridge/answer_order.hpp"
#include "platform/bridge/argument_reader.hpp"
#include "platform/bridge/json_errors.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

using testing::FakeBridge;

// Reads one key of one kind and renders the outcome as the JSON of the value or "ERR: text".
std::string read(const ArgumentReader& args, std::string_view kind, std::string_view key) {
  // On success the value is rendered as compact JSON, so a string comes back quoted and an integer
  // bare, which lets each table row state its expected result literally.
  auto render = [](const auto& result) -> std::string {
    if (!result) return "ERR: " + result.error();
    return write_compact_json(JsonValue(*result));
  };
  if (kind == "text") return render(args.text(key));
  // optional_text has three outcomes that render differently: an error, "none" for an absent or
  // null key, and the quoted text.
  if (kind == "optional_text") {
    auto result = args.optional_text(key);
    if (!result) return "ERR: " + result.error();
    return *result ? write_compact_json(**result) : "none";
  }
  if (kind == "texts") return render(args.texts(key));
  if (kind == "u16") return render(args.u16(key));
  if (kind == "u32") return render(args.u32(key));
  if (kind == "f64") return render(args.f64(key));
  if (kind == "boolean") return render(args.boolean(key));
  if (kind == "json") return render(args.json(key));
  if (kind == "bytes") return render(args.bytes(key));
  if (kind == "channel") {
    auto result = args.channel(key);
    // A parsed channel renders as its numeric id, so the rows compare only the id taken from
    // "channel:N".
    return result ? "channel " + std::to_string(result->id()) : "ERR: " + result.error();
  }
  return "unknown kind";
}

// Key lookup is case-sensitive, and a payload that is not an object counts as having no keys. So a
// required read reports the missing-key text, while optional_text gives "none". Integer kinds
// refuse any floating point, even 23.0, and print 1e3 as 1000.0. They also refuse numeric strings,
// and they check range after the type, so 65536 and -1 are out of range for u16.
TEST(ArgumentReader, ReadsEachKindAndRefusesWithTheBridgeTexts) {
  struct Case {
    const char* payload;
    const char* kind;
    const char* expected;
  };
  // The rows below keep c_str() pointers into this string, which stays alive for the whole loop.
  const std::string missing = "ERR: command `cmd` is missing required key `k`";
  const Case cases[] = {
      {R"({"k":"héllo"})", "text", R"("héllo")"},
      {R"({"k":5})", "text",
       "ERR: invalid argument `k` of command `cmd`: invalid type: integer `5`, expected a string"},
      {R"({})", "text", missing.c_str()},
      {R"({"K":"x"})", "text", missing.c_str()},
      {R"(["x"])", "text", missing.c_str()},
      {R"("x")", "text", missing.c_str()},
      {R"({"k":"x"})", "optional_text", R"("x")"},
      {R"({"k":null})", "optional_text", "none"},
      {R"({})", "optional_text", "none"},
      {R"([1])", "optional_text", "none"},
      {R"({"k":false})", "optional_text",
       "ERR: invalid argument `k` of command `cmd`: invalid type: boolean `false`, expected a string"},
      {R"({"k":["a","b"]})", "texts", R"(["a","b"])"},
      {R"({"k":[]})", "texts", "[]"},
      {R"({"k":["a",1]})", "texts",
       "ERR: invalid argument `k` of command `cmd`: invalid type: integer `1`, expected a string"},
      {R"({"k":"a"})", "texts",
       "ERR: invalid argument `k` of command `cmd`: invalid type: string \"a\", expected a sequence"},
      {R"({"k":0})", "u16", "0"},
      {R"({"k":65535})", "u16", "65535"},
      {R"({"k":65536})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid value: integer `65536`, expected u16"},
      {R"({"k":70000})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid value: integer `70000`, expected u16"},
      {R"({"k":-1})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid value: integer `-1`, expected u16"},
      {R"({"k":23.5})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid type: floating point `23.5`, expected u16"},
      {R"({"k":23.0})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid type: floating point `23.0`, expected u16"},
      {R"({"k":1e3})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid type: floating point `1000.0`, expected u16"},
      {R"({"k":"23"})", "u16",
       "ERR: invalid argument `k` of command `cmd`: invalid type: string \"23\", expected u16"},
      {R"({"k":4294967295})", "u32", "4294967295"},
      {R"({"k":4294967296})", "u32",
       "ERR: invalid argument `k` of command `cmd`: invalid value: integer `4294967296`, expected u32"},
      {R"({"k":300})", "f64", "300.0"},
      {R"({"k":-2.5})", "f64", "-2.5"},
      {R"({"k":true})", "f64",
       "ERR: invalid argument `k` of command `cmd`: invalid type: boolean `true`, expected f64"},
      {R"({"k":true})", "boolean", "true"},
      {R"({"k":"true"})", "boolean",
       "ERR: invalid argument `k` of command `cmd`: invalid type: string \"true\", expected a boolean"},
      {R"({"k":{"b":1,"a":[null]}})", "json", R"({"a":[null],"b":1})"},
      {R"({"k":null})", "json", "null"},
      {R"({})", "json", missing.c_str()},
      {R"({"k":[0,255,7]})", "bytes", "[0,255,7]"},
      {R"({"k":[256]})", "bytes",
       "ERR: invalid argument `k` of command `cmd`: invalid value: integer `256`, expected u8"},
      {R"({"k":[1.5]})", "bytes",
       "ERR: invalid argument `k` of command `cmd`: invalid type: floating point `1.5`, expected u8"},
      {R"({"k":"channel:17"})", "channel", "channel 17"},
      {R"({"k":"channel:"})", "channel",
       "ERR: invalid argument `k` of command `cmd`: invalid value: string \"channel:\", expected a page "
       "channel (\"channel:\" and a decimal id)"},
      {R"({"k":"channel:-1"})", "channel",
       "ERR: invalid argument `k` of command `cmd`: invalid value: string \"channel:-1\", expected a page "
       "channel (\"channel:\" and a decimal id)"},
      {R"({"k":"chan:1"})", "channel",
       "ERR: invalid argument `k` of command `cmd`: invalid value: string \"chan:1\", expected a page "
       "channel (\"channel:\" and a decimal id)"},
      {R"({"k":3})", "channel",
       "ERR: invalid argument `k` of command `cmd`: invalid type: integer `3`, expected a page channel "
       "(\"channel:\" and a decimal id)"},
  };
  for (const auto& c : cases) {
    FakeBridge bridge;
    // Each row gets its own FakeBridge, so no state or call numbering carries from one row to the
    // next.
    CommandCall call = bridge.call("cmd", JsonValue::parse(c.payload));
    EXPECT_EQ(read(ArgumentReader(call), c.kind, "k"), c.expected) << c.kind << " " << c.payload;
  }
}

// A call whose payload is raw bytes has no keys to read, so every kind gives the same raw-bytes
// refusal instead of a missing-key or type error.
TEST(ArgumentReader, RawBytesPayloadRefusesEveryKey) {
  const std::string refused = "ERR: command `cmd` received raw bytes where the argument `k` was expected";
  for (const char* kind :
       {"text", "optional_text", "texts", "u16", "u32", "f64", "boolean", "json", "bytes", "channel"}) {
    FakeBridge bridge;
    CommandCall call = bridge.call("cmd", RawBytes{1, 2, 3});
    EXPECT_EQ(read(ArgumentReader(call), kind, "k"), refused) << kind;
  }
}

// take_turn hands out turns in call order. deliver_in_turn runs its callback only once every
// earlier turn has delivered, and it queues the callback until then. So delivering the head turn
// runs 1 and then the waiting 2 and 3.
TEST(AnswerOrder, AnAnswerReadyEarlyWaitsForTheAnswersOfTheCallsBeforeIt) {
  AnswerOrder order;
  std::vector<int> delivered;
  const auto first = order.take_turn();
  const auto second = order.take_turn();
  const auto third = order.take_turn();
  order.deliver_in_turn(third, [&] { delivered.push_back(3); });
  order.deliver_in_turn(second, [&] { delivered.push_back(2); });
  EXPECT_TRUE(delivered.empty());
  // The head's answer, from another thread as a lane gives it, lets the waiting ones go in turn.
  std::thread lane([&] { order.deliver_in_turn(first, [&] { delivered.push_back(1); }); });
  // Joining before reading delivered keeps the check from racing the other thread's writes.
  lane.join();
  EXPECT_EQ(delivered, (std::vector{1, 2, 3}));
  // With nothing before it, an answer goes at once.
  order.deliver_in_turn(order.take_turn(), [&] { delivered.push_back(4); });
  EXPECT_EQ(delivered.size(), 4U);
}

// Resetting caller makes the call look as if no page made it. A channel argument then has no page
// to send to, so the read is refused even though "channel:3" is well formed.
TEST(ArgumentReader, AChannelOfACallThatNoPageMadeIsRefused) {
  FakeBridge bridge;
  CommandCall call = bridge.call("connect", JsonValue::parse(R"({"onEvent":"channel:3"})"));
  call.caller.reset();
  EXPECT_EQ(read(ArgumentReader(call), "channel", "onEvent"),
            "ERR: command `connect` refused: the argument `onEvent` names a page channel, but no page made "
            "the call");
}

TEST(ArgumentReader, RecordsUseTheirOwnParserInsideTheBridgeText) {
  FakeBridge bridge;
  CommandCall call = bridge.call("cmd", JsonValue::parse(R"({"r":[1,2,3],"s":{}})"));
  ArgumentReader args(call);
  // The parser accepts only arrays and returns their element count. The reader wraps the parser's
  // own error text in the usual invalid-argument prefix, and a missing key gives the missing-key
  // text.
  auto parse = [](const JsonValue& value) -> std::expected<std::size_t, std::string> {
    if (!value.is_array()) return std::unexpected(invalid_type_text(value, "struct Thing"));
    return value.size();
  };
  EXPECT_EQ(args.record("r", parse), 3U);
  EXPECT_EQ(args.record("s", parse).error(),
            "invalid argument `s` of command `cmd`: invalid type: map, expected struct Thing");
  EXPECT_EQ(args.record("t", parse).error(), "command `cmd` is missing required key `t`");
}

struct Counter {
  int value;
};

// managed<T> looks the state up by type each time it is called. The reader therefore sees a value
// registered after it was made, and the name "glyphs" only appears in the refusal text.
TEST(ArgumentReader, ManagedStateIsRefusedUntilRegistered) {
  FakeBridge bridge;
  CommandCall call = bridge.call("font_metrics");
  ArgumentReader args(call);
  EXPECT_EQ(args.managed<Counter>("glyphs").error(),
            "command `font_metrics` needs the state `glyphs`, which is not managed");
  bridge.state->manage(Counter{4});
  EXPECT_EQ(args.managed<Counter>("glyphs").value()->value, 4);
}

// try_manage returns false and keeps the first value when the type is already present, unlike
// manage.
TEST(ManagedState, SetupHookKeepsAValueAlreadyPresent) {
  ManagedState state;
  EXPECT_EQ(state.get<Counter>(), nullptr);
  EXPECT_TRUE(state.try_manage(Counter{1}));
  EXPECT_FALSE(state.try_manage(Counter{2}));
  EXPECT_EQ(state.get<Counter>()->value, 1);
}

// A second manage of the same type aborts the process with a message containing "already managed",
// so the check must run in a death test.
TEST(ManagedStateDeathTest, RegisteringATypeTwiceStopsTheProgram) {
  EXPECT_DEATH(
      {
        ManagedState state;
        state.manage(Counter{1});
        state.manage(Counter{2});
      },
      "already managed");
}

// Answering one handle twice aborts the process with a message containing "answered twice".
TEST(ReplyHandleDeathTest, ASecondAnswerStopsTheProgram) {
  EXPECT_DEATH(
      {
        auto recorder = std::make_shared<testing::Recorder>();
        ReplyHandle reply(recorder);
        reply.answer(CommandAnswer::null());
        reply.answer(CommandAnswer::null());
      },
      "answered twice");
}

// Three handles are made, and the expected counts come from them. The moved-from handle is neither
// answered nor counted. The handle dropped without an answer counts once as unanswered. The handle
// answered with none also counts as unanswered. That gives one recorded answer and an unanswered
// count of 2.
TEST(ReplyHandle, AnswersOnceAndReportsRelease) {
  auto recorder = std::make_shared<testing::Recorder>();
  {
    ReplyHandle reply(recorder);
    ReplyHandle moved = std::move(reply);
    moved.answer(CommandAnswer::raw_bytes({9}));
  }
  { ReplyHandle unanswered(recorder); }
  {
    ReplyHandle restarting(recorder);
    restarting.answer(CommandAnswer::none());
  }
  ASSERT_EQ(recorder->answers().size(), 1U);
  EXPECT_EQ(recorder->answers()[0], CommandAnswer::raw_bytes({9}));
  EXPECT_EQ(recorder->unanswered(), 2);
}

// Compact JSON drops whitespace and orders object keys, and a byte that is not valid UTF-8 is
// replaced in the output rather than making json() fail. The pretty writer indents by two spaces
// and writes an empty object as "{}".
TEST(CommandAnswer, JsonIsCompactAndNeverFailsOnBadUtf8) {
  EXPECT_EQ(CommandAnswer::json(JsonValue::parse(R"({"b": [1, 2.5], "a": "x y"})")).text,
            R"({"a":"x y","b":[1,2.5]})");
  EXPECT_EQ(CommandAnswer::json(std::string("a\xff")).text, "\"a\xEF\xBF\xBD\"");
  EXPECT_EQ(write_pretty_json(JsonValue::parse(R"({"b":{},"a":[1]})")),
            "{\n  \"a\": [\n    1\n  ],\n  \"b\": {}\n}");
}

// Copies of a channel share one sequence counter. Four threads send 50 messages each, and then one
// more follows, giving 201 messages numbered 0 to 200 with no gaps or repeats, all on channel 5.
// The end is recorded once, and only after every copy, including those captured by the threads, is
// gone.
TEST(UiEventChannel, NumbersMessagesInOrderAndReportsTheEndOnce) {
  auto recorder = std::make_shared<testing::Recorder>();
  {
    UiEventChannel channel(5, recorder);
    UiEventChannel copy = channel;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
      senders.emplace_back([copy] {
        // The return value of send is ignored here because the recorder accepts every message in
        // this test.
        for (int i = 0; i < 50; ++i) copy.send("{}");
      });
    }
    for (auto& sender : senders) sender.join();
    EXPECT_TRUE(channel.send("[1]"));
    // The end is not reported while the original channel is still alive, even though the thread
    // copies have already been destroyed.
    EXPECT_TRUE(recorder->ended().empty());
  }
  auto messages = recorder->messages();
  ASSERT_EQ(messages.size(), 201U);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].sequence, i);
    EXPECT_EQ(messages[i].channel, 5U);
  }
  EXPECT_EQ(messages.back().text, "[1]");
  EXPECT_EQ(recorder->ended(), std::vector<std::uint64_t>{5});
}

// When the recorder refuses messages, send returns false each time, and a failed send neither
// throws nor stops later sends.
TEST(UiEventChannel, AFailedSendIsIgnored) {
  auto recorder = std::make_shared<testing::Recorder>();
  recorder->refuse_messages = true;
  UiEventChannel channel(1, recorder);
  EXPECT_FALSE(channel.send("{}"));
  EXPECT_FALSE(channel.send("{}"));
}

// parse_page_channel accepts exactly the lowercase "channel:" followed by digits that fit in 64
// bits, so the largest value parses and one more does not. A sign, a space, a trailing character,
// an empty id or a bare number are all refused.
TEST(PageChannel, ParsesOnlyTheChannelFormat) {
  EXPECT_EQ(parse_page_channel("channel:0"), 0U);
  EXPECT_EQ(parse_page_channel("channel:18446744073709551615"), 18446744073709551615ULL);
  for (const char* bad : {"channel:18446744073709551616", "channel:", "channel:+1", "channel: 1", "Channel:1",
                          "channel:1x", "1"})
    EXPECT_EQ(parse_page_channel(bad), std::nullopt) << bad;
  EXPECT_EQ(page_channel_text(42), "channel:42");
}

// These helpers build the same fragments that the reader's errors end with. For example, an array
// is named "sequence" in an invalid-type text.
TEST(JsonErrors, NameValuesTheWayThePageSeesThem) {
  EXPECT_EQ(invalid_length_text(7, "fewer elements in array"),
            "invalid length 7, expected fewer elements in array");
  EXPECT_EQ(missing_field_text("height"), "missing field `height`");
  EXPECT_EQ(unknown_variant_text("latin1", {"cp1252", "utf8", "auto"}),
            "unknown variant `latin1`, expected one of `cp1252`, `utf8`, `auto`");
  EXPECT_EQ(invalid_type_text(JsonValue::parse("[]"), "a boolean"),
            "invalid type: sequence, expected a boolean");
}

} // namespace
} // namespace quorath
