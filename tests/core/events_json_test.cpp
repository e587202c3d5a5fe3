/*
 * Checks the JSON text the connection layer writes: whole connection messages, each routed event
 * kind, string escaping, batches and reuse of style text. Each expected string is exact, so member
 * order, omitted members and number formats are all part of the test. Most outputs are also run
 * through JsonValue::accept to confirm they parse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/connection_event.hpp"

namespace quorath {
namespace {

// Wraps an event for the main sink with no channel, which writes no channel member.
RoutedEvent main_event(SessionEvent event) {
  return RoutedEvent{EventSink::Main, std::nullopt, std::move(event)};
}

TEST(EventsJson, ConnectionMessages) {
  // A missing reason becomes null rather than being left out, and quotes and newlines in a reason
  // are escaped. An empty batch still writes an empty events array.
  const std::vector<std::pair<ConnectionEvent, std::string>> cases = {
      {ConnectionEvent::connecting(), R"({"kind":"connecting"})"},
      {ConnectionEvent::connected(), R"({"kind":"connected"})"},
      {ConnectionEvent::disconnected(std::nullopt), R"({"kind":"disconnected","reason":null})"},
      {ConnectionEvent::disconnected("Connection refused (os error 111)"),
       R"j({"kind":"disconnected","reason":"Connection refused (os error 111)"})j"},
      {ConnectionEvent::disconnected("a \"b\"\n"), R"({"kind":"disconnected","reason":"a \"b\"\n"})"},
      {ConnectionEvent::batch({}), R"({"kind":"events","events":[]})"},
  };
  for (const auto& [event, json] : cases) EXPECT_EQ(write_connection_event(event), json);
}

TEST(EventsJson, EveryEventKind) {
  struct Case {
    RoutedEvent event;
    std::string json;
  };
  // Style members are written only when set. fg 0xC0C0C0 comes out as 12632256 and bg 0xFF0000 as
  // 16711680. A bg of 0 is still written because it is set, flags left false are omitted, and a
  // default style gives {}.
  TextStyle full;
  full.fg = 0xC0C0C0;
  full.bg = 0;
  full.bold = true;
  full.italic = true;
  full.underline = true;
  full.strike = true;
  TextStyle background;
  background.bg = 0xFF0000;
  TextStyle underline;
  underline.underline = true;
  const std::vector<Case> cases = {
      {main_event(TextEvent{"hi", {}}), R"({"sink":"main","t":"text","text":"hi","style":{}})"},
      {main_event(TextEvent{"x", full}),
       R"({"sink":"main","t":"text","text":"x","style":{"fg":12632256,"bg":0,"bold":true,"italic":true,"underline":true,"strike":true}})"},
      {main_event(TextEvent{"x", background}),
       R"({"sink":"main","t":"text","text":"x","style":{"bg":16711680}})"},
      {main_event(TextEvent{"x", underline}),
       R"({"sink":"main","t":"text","text":"x","style":{"underline":true}})"},
      {main_event(BreakEvent{}), R"({"sink":"main","t":"break"})"},
      {main_event(ClearScreenEvent{}), R"({"sink":"main","t":"clearScreen"})"},
      {main_event(AlertEvent{}), R"({"sink":"main","t":"alert"})"},
      {main_event(RemapBlackEvent{}), R"({"sink":"main","t":"remapBlack"})"},
      {main_event(EchoEvent{"look"}), R"({"sink":"main","t":"echo","text":"look"})"},
      {main_event(NoticeEvent{"Compression error (corrupt stream); connection data may be lost."}),
       R"({"sink":"main","t":"notice","text":"Compression error (corrupt stream); connection data may be lost."})"},
      {main_event(InputMaskedEvent{true}), R"({"sink":"main","t":"inputMasked","masked":true})"},
      {main_event(InputMaskedEvent{false}), R"({"sink":"main","t":"inputMasked","masked":false})"},
      {main_event(
           GmcpEvent{"Room.Info", JsonValue::parse(R"({"z":[1,2.5,null],"a":{"y":"\u00e9","b":false}})")}),
       R"({"sink":"main","t":"gmcp","package":"Room.Info","data":{"a":{"b":false,"y":"é"},"z":[1,2.5,null]}})"},
      {main_event(GmcpEvent{"Core.Goodbye", nullptr}),
       R"({"sink":"main","t":"gmcp","package":"Core.Goodbye","data":null})"},
      {main_event(StatusEvent{true, false}),
       R"({"sink":"main","t":"status","compressed":true,"gmcp":false})"},
      {RoutedEvent{EventSink::Comm, "ooc", TextEvent{"oi", {}}},
       R"({"sink":"comm","channel":"ooc","t":"text","text":"oi","style":{}})"},
      {RoutedEvent{EventSink::Comm, std::nullopt, BreakEvent{}}, R"({"sink":"comm","t":"break"})"},
  };
  for (const Case& row : cases) {
    std::string out;
    append_routed_event_json(out, row.event);
    EXPECT_EQ(out, row.json);
    EXPECT_TRUE(JsonValue::accept(out)) << out;
  }
}

TEST(EventsJson, StringsAreEscapedAsJson) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quote \" backslash \\ tab \t", R"("quote \" backslash \\ tab \t")"},
      {"a\b\f\n\rz", R"("a\b\f\n\rz")"},
      {std::string("nul \0 unit \x1f del \x7f", 18), "\"nul \\u0000 unit \\u001f del \x7f\""},
      {"a\u00e7\u00e3o \u20ac \U0001F600", "\"a\u00e7\u00e3o \u20ac \U0001F600\""},
      {"slash / stays", R"("slash / stays")"},
      {"\uFFFD literal", "\"\uFFFD literal\""},
      {"bad \xFF byte \xC3", "\"bad \uFFFD byte \uFFFD\""},
      {"\xE2\x82 cut", "\"\uFFFD cut\""},
  };
  for (const auto& [text, json] : cases) {
    std::string out;
    append_json_string(out, text);
    EXPECT_EQ(out, json);
    EXPECT_TRUE(JsonValue::accept(out)) << out;
  }
}

TEST(EventsJson, BatchKeepsOrderAndGmcpDataCannotBreakIt) {
  std::vector<RoutedEvent> batch;
  batch.push_back(main_event(TextEvent{"a", {}}));
  // GMCP data holding a lone 0xFF string comes out as U+FFFD, so the message stays valid JSON and
  // the events around it keep their order.
  batch.push_back(main_event(GmcpEvent{"X", JsonValue(std::string("\xFF"))}));
  batch.push_back(RoutedEvent{EventSink::Comm, "say", BreakEvent{}});
  const std::string json = write_connection_event(ConnectionEvent::batch(std::move(batch)));
  EXPECT_EQ(json,
            "{\"kind\":\"events\",\"events\":[{\"sink\":\"main\",\"t\":\"text\",\"text\":\"a\",\"style\":{}},"
            "{\"sink\":\"main\",\"t\":\"gmcp\",\"package\":\"X\",\"data\":\"\uFFFD\"},"
            "{\"sink\":\"comm\",\"channel\":\"say\",\"t\":\"break\"}]}");
}

// A message writes each style's text once and copies it for later runs; the items must come out
// as each item alone would, also past the number of styles it keeps and for odd colours.
TEST(EventsJson, RepeatedStylesComeOutAsWrittenAlone) {
  std::vector<RoutedEvent> batch;
  for (std::uint32_t i = 0; i < 200; ++i) {
    TextStyle style;
    // fg cycles through greys, (i * 7919 % 41) * 0x010101, so i = 1 gives 6 * 0x010101 = 0x060606.
    // bg on every fifth item is 0xFF0000 for even i and wider than 24 bits for odd i, e.g.
    // 0x1000005 at i = 5.
    if (i % 3 != 0) style.fg = (i * 7919u) % 41u * 0x010101u;
    if (i % 5 == 0) style.bg = i % 2 != 0 ? 0x1000000u + i : 0xFF0000u;
    style.italic = i % 4 == 1;
    style.underline = i % 6 == 2;
    style.strike = i % 7 == 3;
    style.bold = i % 11 == 4;
    batch.push_back(main_event(TextEvent{"run " + std::to_string(i), style}));
    if (i % 9 == 0) batch.push_back(RoutedEvent{EventSink::Comm, "ooc", TextEvent{"talk", style}});
  }
  // The expected message joins the items as each is written on its own, inside the events wrapper.
  std::string alone = R"({"kind":"events","events":[)";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (i > 0) alone += ',';
    append_routed_event_json(alone, batch[i]);
  }
  alone += "]}";
  EXPECT_EQ(write_events_message(batch), alone);
  std::string reused = "an earlier message";
  // The buffer's earlier contents must be replaced, not appended to.
  write_events_message(batch, reused);
  EXPECT_EQ(reused, alone);
}

class RecordingChannel : public ConnectionEventChannel {
 public:
  // Keeps every text in send order so a test can compare them.
  void send_json_text(std::string_view text) override { sent.emplace_back(text); }
  std::vector<std::string> sent;
};

TEST(EventsJson, EmitSendsOneTextPerMessage) {
  RecordingChannel channel;
  emit_connection_event(channel, ConnectionEvent::connecting());
  // Each emit sends exactly one text, in call order.
  emit_connection_event(channel, ConnectionEvent::disconnected("could not resolve to any address"));
  EXPECT_EQ(channel.sent, (std::vector<std::string>{
                              R"({"kind":"connecting"})",
                              R"({"kind":"disconnected","reason":"could not resolve to any address"})"}));
}

} // namespace
} // namespace quorath
