// The "events" writer takes short cuts (room reserved per item, each style's text written once,
// decoded text escaped without a UTF-8 check). Its messages must be, byte for byte, those of a
// plain writer that follows the message layout member by member.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/json_writer.hpp"
#include "core/connection_event.hpp"
#include "core/receive.hpp"

namespace quorath {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a style the plain way: fg and bg as decimal numbers, then bold, italic, underline and
// strike only when true. Members come in that fixed order with no comma before the first, so an
// empty style gives {}.
void plain_style(std::string& out, const TextStyle& style) {
  std::vector<std::string> members;
  if (style.fg) members.push_back("\"fg\":" + std::to_string(*style.fg));
  if (style.bg) members.push_back("\"bg\":" + std::to_string(*style.bg));
  if (style.bold) members.emplace_back("\"bold\":true");
  if (style.italic) members.emplace_back("\"italic\":true");
  if (style.underline) members.emplace_back("\"underline\":true");
  if (style.strike) members.emplace_back("\"strike\":true");
  out += '{';
  for (std::size_t i = 0; i < members.size(); ++i) out += (i ? "," : "") + members[i];
  out += '}';
}

// Adds a string member with its leading comma, because every member here follows at least 'sink'.
// The value goes through the shared JSON string escaper.
void plain_text(std::string& out, std::string_view key, std::string_view text) {
  out += ",\"" + std::string(key) + "\":";
  append_json_string(out, text);
}

void plain_flag(std::string& out, std::string_view key, bool value) {
  out += ",\"" + std::string(key) + "\":" + (value ? "true" : "false");
}

// Builds the message member by member: sink, then channel only when present, then the kind name
// under t, then the kind's own members. Break, clear screen, alert and remap black have none and
// close right after t. GMCP data is written by write_compact_json on whatever gmcp_data gives.
std::string plain_events_message(const std::vector<RoutedEvent>& events) {
  std::string out = R"({"kind":"events","events":[)";
  for (std::size_t i = 0; i < events.size(); ++i) {
    const RoutedEvent& routed = events[i];
    if (i) out += ',';
    out += R"({"sink":")" + std::string(event_sink_name(routed.sink)) + '"';
    if (routed.channel) plain_text(out, "channel", *routed.channel);
    out += R"(,"t":")" + std::string(session_event_kind_name(session_event_kind(routed.event))) + '"';
    if (const auto* run = std::get_if<TextEvent>(&routed.event)) {
      plain_text(out, "text", run->text);
      out += R"(,"style":)";
      plain_style(out, run->style);
    } else if (const auto* echo = std::get_if<EchoEvent>(&routed.event)) {
      plain_text(out, "text", echo->text);
    } else if (const auto* notice = std::get_if<NoticeEvent>(&routed.event)) {
      plain_text(out, "text", notice->text);
    } else if (const auto* masked = std::get_if<InputMaskedEvent>(&routed.event)) {
      plain_flag(out, "masked", masked->masked);
    } else if (const auto* gmcp = std::get_if<GmcpEvent>(&routed.event)) {
      plain_text(out, "package", gmcp->package);
      out += R"(,"data":)" + write_compact_json(gmcp_data(*gmcp));
    } else if (const auto* status = std::get_if<StatusEvent>(&routed.event)) {
      plain_flag(out, "compressed", status->compressed);
      plain_flag(out, "gmcp", status->gmcp);
    }
    out += '}';
  }
  return out + "]}";
}

// A whole stream through the receive step in reads of `read_size`, each read's message written as
// the connection writes it; gives the count of messages.
std::size_t expect_messages_as_written_plainly(const Bytes& stream, std::size_t read_size) {
  Session session = new_session(SessionConfig{});
  ReceiveBatch batch;
  std::string reused;
  std::size_t messages = 0;
  // Cuts the stream into reads of read_size bytes, the last one shorter when the size does not
  // divide evenly. Reads that produce no events send no message and are not counted.
  for (std::size_t pos = 0; pos < stream.size(); pos += read_size) {
    session_receive(session, std::span(stream).subspan(pos, std::min(read_size, stream.size() - pos)), batch);
    if (batch.empty()) continue;
    // One buffer is reused across reads as the connection does, so a leftover from an earlier
    // message would show as a mismatch.
    write_batch_message(batch, reused);
    EXPECT_EQ(reused, plain_events_message(batch_events(batch))) << "read at " << pos;
    ++messages;
  }
  return messages;
}

TEST(EventsWriterDifferential, FuzzCorpusMessagesAreAsWrittenPlainly) {
  std::size_t messages = 0;
  // QUORATH_FUZZ_CORPUS names a directory. Every file in it is fed in reads of 1, 7 and 65,536
  // bytes, which splits its constructs at many different points.
  for (const auto& entry : std::filesystem::directory_iterator(QUORATH_FUZZ_CORPUS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const Bytes stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    for (const std::size_t read_size : {std::size_t{1}, std::size_t{7}, std::size_t{65536}})
      messages += expect_messages_as_written_plainly(stream, read_size);
  }
  // Fails on an empty or eventless corpus, which would otherwise pass without checking anything.
  EXPECT_GT(messages, 0u);
}

// Text that needs escaping, many styles in one read (more than the writer keeps), every SGR flag.
TEST(EventsWriterDifferential, StyledAndEscapedTextIsAsWrittenPlainly) {
  std::string text = "\x1b[0m";
  for (int i = 0; i < 80; ++i) {
    // Each of the 80 runs sets a foreground of 30 to 37, cycling per run, and a background of 40
    // to 47 that steps every eight runs. So i = 0 gives \x1b[30;40m and i = 9 gives \x1b[31;41m.
    text += "\x1b[" + std::to_string(30 + i % 8) + ";" + std::to_string(40 + (i / 8) % 8) + "m";
    if (i % 3 == 0) text += "\x1b[1;3;4;9m";
    if (i % 5 == 0) text += "\x1b[7m";
    text += "run \"" + std::to_string(i) + "\" \\ tab\there é€😀";
    // Every fourth run resets the bold, italic, underline, reverse and strike flags and ends the
    // line.
    if (i % 4 == 0) text += "\x1b[22;23;24;27;29m\r\n";
  }
  const Bytes stream(text.begin(), text.end());
  // Read whole, the stream makes one message; in 5-byte reads it must make more than 50.
  EXPECT_EQ(expect_messages_as_written_plainly(stream, 65536), 1u);
  EXPECT_GT(expect_messages_as_written_plainly(stream, 5), 50u);
}

// Every kind, channels, styles the parser never makes (bold, colours wider than 0xFFFFFF), and
// texts that are not UTF-8 in events that do not come from the decoders.
TEST(EventsWriterDifferential, EveryKindIsAsWrittenPlainly) {
  TextStyle wide;
  // 0xFFFFFFFF must come out as 4294967295, a width the parser never produces. The second event
  // with the same style exercises the copied style text.
  wide.fg = 0xFFFFFFFF;
  wide.bold = true;
  TextStyle all_flags{0xC0C0C0, 0, true, true, true, true};
  const std::vector<RoutedEvent> events = {
      {EventSink::Main, std::nullopt, TextEvent{"a\"b\\c\td\x01", TextStyle{}}},
      {EventSink::Main, std::nullopt, TextEvent{"wide", wide}},
      {EventSink::Main, std::nullopt, TextEvent{"wide again", wide}},
      {EventSink::Main, std::nullopt, TextEvent{"flags", all_flags}},
      {EventSink::Main, std::nullopt, TextEvent{"", all_flags}},
      {EventSink::Main, std::nullopt, BreakEvent{}},
      {EventSink::Main, std::nullopt, ClearScreenEvent{}},
      {EventSink::Main, std::nullopt, AlertEvent{}},
      {EventSink::Main, std::nullopt, RemapBlackEvent{}},
      {EventSink::Main, std::nullopt, EchoEvent{"senha \xFF\xFE"}},
      {EventSink::Main, std::nullopt, NoticeEvent{"Compression error (corrupt stream)"}},
      {EventSink::Main, std::nullopt, InputMaskedEvent{true}},
      {EventSink::Main, std::nullopt, GmcpEvent{"Char.Vitals", JsonValue::parse(R"({"mp":1,"hp":2})")}},
      {EventSink::Main, std::nullopt, GmcpEvent{"Room.Info", nullptr, R"({"a":"b"})"}},
      {EventSink::Main, std::nullopt, StatusEvent{true, false}},
      {EventSink::Comm, "ooc", TextEvent{"Ana: oi", all_flags}},
      {EventSink::Comm, "o\"o", BreakEvent{}},
      {EventSink::Comm, std::nullopt, TextEvent{"sem canal", TextStyle{}}},
  };
  // Starts with stale contents to check that the writer replaces them.
  std::string reused = "earlier contents";
  write_events_message(events, reused);
  EXPECT_EQ(reused, plain_events_message(events));
}

} // namespace
} // namespace quorath
