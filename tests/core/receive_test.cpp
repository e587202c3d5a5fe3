// The receive step, one read at a time: inflation while MCCP2 is active, its buffer rule and
// errors, and the order of main, comm and login events in the batch.
#include "core/receive.hpp"

#include <gtest/gtest.h>

#include "core/connection_event.hpp"
#include "tests/support/test_game_server.hpp"

namespace quorath {
namespace {

using test_support::Bytes;
using test_support::bytes_of;
using test_support::concat;
using test_support::DeflateStream;
using test_support::zlib_stream;
namespace telnet = test_support::telnet;

// The "events" message of one read, as the connection would send it.
std::string events_message(Session& session, const Bytes& read) {
  ReceiveBatch batch;
  session_receive(session, read, batch);
  // Batch replies are copied into outgoing so tests inspect them as they would after session_feed.
  session.outgoing = batch.replies;
  std::string message;
  write_batch_message(batch, message);
  // Writing the batch directly and writing its routed events must give the same message text.
  EXPECT_EQ(message, write_events_message(batch_events(batch)));
  return message;
}

// Same steps as events_message but returns the routed events, for tests that inspect them rather
// than message text.
std::vector<RoutedEvent> receive(Session& session, const Bytes& read) {
  ReceiveBatch batch;
  session_receive(session, read, batch);
  session.outgoing = batch.replies;
  return batch_events(batch);
}

// A session that has accepted the server's MCCP2 offer.
Session armed_session() {
  Session session = new_session(SessionConfig{});
  (void)receive(session, telnet::command(telnet::WILL, telnet::MCCP2));
  session.outgoing.clear();
  return session;
}

// Exact JSON the writer produces for a plain main text item; field order is part of the expected
// text.
std::string text_item(std::string_view text) {
  return R"({"sink":"main","t":"text","text":")" + std::string(text) + R"(","style":{}})";
}
const std::string break_item = R"({"sink":"main","t":"break"})";
// The status item carries both compression and gmcp flags; gmcp stays false throughout these
// cases.
std::string status_item(bool compressed) {
  return std::string(R"({"sink":"main","t":"status","compressed":)") + (compressed ? "true" : "false") +
         R"(,"gmcp":false})";
}
// Wraps the decompressor's message in the notice text the page shows.
std::string notice_item(std::string_view error) {
  return R"({"sink":"main","t":"notice","text":"Compression error ()" + std::string(error) +
         R"(); connection data may be lost."})";
}
// Builds one events message from the items in order, comma-separated with no spaces.
std::string batch_of(std::initializer_list<std::string> items) {
  std::string out = R"({"kind":"events","events":[)";
  bool first = true;
  for (const std::string& item : items) {
    if (!first) out += ",";
    first = false;
    out += item;
  }
  return out + "]}";
}

// Each row feeds one or more reads to a session that has already accepted MCCP2 and compares the
// message of each read. After a compression error the rest of that read is dropped, a notice and a
// compressed:false status follow, and the next read is plain. inflating_after says whether the
// session is still inflating after the last read.
TEST(ReceiveStep, CompressionCases) {
  struct Case {
    const char* name;
    std::vector<Bytes> reads;         // consecutive reads of one session
    std::vector<std::string> batches; // the batch of each read
    bool inflating_after;
  };
  // One deflate stream split over two reads: first_part alone does not end the stream, so
  // inflation carries on into the second read.
  DeflateStream ongoing;
  const Bytes first_part = ongoing.compress(bytes_of("b\r\n"));
  const Bytes second_part = ongoing.compress(bytes_of("c\r\n"));
  // A zlib header asking for a preset dictionary (FDICT set), then a dictionary id.
  const Bytes wants_dictionary{0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x4B, 0x04, 0x00};
  // A complete zlib_stream ends compression, so rows built from one end not inflating; only the
  // first row, whose stream never ends, stays active. A start marker found inside inflated data
  // gives a second compressed:true status, then compressed:false, and its text is still shown.
  const std::vector<Case> cases = {
      {"start in the middle of a read, later reads inflated",
       {concat({bytes_of("a\r\n"), telnet::mccp2_start(), first_part}), second_part},
       {batch_of({text_item("a"), break_item, status_item(true), text_item("b"), break_item}),
        batch_of({text_item("c"), break_item})},
       true},
      {"start as the last bytes of a read, next read inflated",
       {concat({bytes_of("a\r\n"), telnet::mccp2_start()}), zlib_stream(bytes_of("b\r\n"))},
       {batch_of({text_item("a"), break_item, status_item(true)}), batch_of({text_item("b"), break_item})},
       false},
      {"stream end inside a read, plain bytes after it in the same read",
       {concat({telnet::mccp2_start(), zlib_stream(bytes_of("b\r\n")), bytes_of("c\r\n")})},
       {batch_of({status_item(true), text_item("b"), break_item, text_item("c"), break_item})},
       false},
      {"garbage while compressed: rest of the read lost, next read plain",
       {concat({telnet::mccp2_start(), bytes_of("garbage\r\n")}), bytes_of("plain\r\n")},
       {batch_of({status_item(true), notice_item("deflate decompression error"), status_item(false)}),
        batch_of({text_item("plain"), break_item})},
       false},
      {"garbage after good compressed data: the good part is dropped too",
       {concat({telnet::mccp2_start(), first_part, bytes_of("\xff\xff\xff\xff")})},
       {batch_of({status_item(true), notice_item("deflate decompression error"), status_item(false)})},
       false},
      {"stream that asks for a preset dictionary",
       {concat({telnet::mccp2_start(), wants_dictionary})},
       {batch_of({status_item(true), notice_item("deflate decompression error: requires a dictionary"),
                  status_item(false)})},
       false},
      {"a second start inside inflated data is not honoured, and the page hears so",
       {concat({telnet::mccp2_start(), zlib_stream(concat({telnet::mccp2_start(), bytes_of("d\r\n")}))})},
       {batch_of({status_item(true), status_item(true), status_item(false), text_item("d"), break_item})},
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh armed session per row keeps one row's reads from affecting the next.
    Session session = armed_session();
    ASSERT_EQ(row.reads.size(), row.batches.size());
    for (std::size_t i = 0; i < row.reads.size(); ++i)
      EXPECT_EQ(events_message(session, row.reads[i]), row.batches[i]) << "read " << i;
    EXPECT_EQ(session.compression.active(), row.inflating_after);
  }
}

// A compressed text bomb: one small read inflates to millions of lines. Taken a part at a
// time, no part's message passes a megabyte or two, and the parts hold the events of the whole
// read, in order, as one batch would.
TEST(ReceiveStep, AReadThatInflatesHugelyComesInBoundedParts) {
  std::string lines;
  // 400000 lines of "a\r\n" make 1200000 bytes of text, which must compress to under 64 KiB as the
  // assertion below requires.
  for (int i = 0; i < 400'000; ++i) lines += "a\r\n";
  const Bytes read = concat({telnet::mccp2_start(), zlib_stream(bytes_of(lines)), bytes_of("after\r\n")});
  ASSERT_LT(read.size(), std::size_t{64} << 10);

  // The same read taken in one call gives the reference event list.
  Session whole_session = armed_session();
  ReceiveBatch whole;
  session_receive(whole_session, read, whole);
  const std::vector<RoutedEvent> expected = batch_events(whole);

  Session session = armed_session();
  ReceiveBatch part;
  std::vector<RoutedEvent> seen;
  std::size_t largest = 0;
  std::size_t parts = 0;
  std::span<const std::uint8_t> rest(read);
  do {
    // session_receive_part consumes a prefix of rest and returns how many bytes it took, and part
    // is reused each call; the loop repeats while part.more is set.
    rest = rest.subspan(session_receive_part(session, rest, part, receive_part_events));
    std::string message;
    write_batch_message(part, message);
    largest = std::max(largest, message.size());
    std::ranges::move(batch_events(part), std::back_inserter(seen));
    ++parts;
  } while (part.more);
  EXPECT_TRUE(rest.empty());
  // More than 20 parts and a largest message of at most 2 MiB (2 << 20 bytes) show the read was
  // split; equality with expected shows no event was lost, repeated or reordered.
  EXPECT_GT(parts, 20U);
  EXPECT_LE(largest, std::size_t{2} << 20);
  EXPECT_EQ(seen, expected);
}

// A read that inflates to far more than four times its size must grow the output until all of
// it is fed, without losing or repeating a byte.
TEST(ReceiveStep, OutputGrowsForHighlyCompressedData) {
  const std::string line(300000, 'x');
  const Bytes compressed = zlib_stream(bytes_of(line + "\r\nend\r\n"));
  // Compressed size times four stays below a tenth of the text, so the inflated output is far more
  // than four times the input and the buffer has to grow repeatedly.
  ASSERT_LT(compressed.size() * 4, line.size() / 10);
  Session session = armed_session();
  std::size_t text_length = 0;
  std::vector<std::string> texts;
  for (const RoutedEvent& item : receive(session, concat({telnet::mccp2_start(), compressed}))) {
    if (const auto* text = std::get_if<TextEvent>(&item.event)) {
      text_length += text->text.size();
      texts.push_back(text->text);
    }
  }
  // 300000 x characters plus the 3 of "end"; the CR LF pairs become breaks, not text.
  EXPECT_EQ(text_length, line.size() + 3);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "end");
  // The zlib stream ended, so compression is off again.
  EXPECT_FALSE(session.compression.active());
}

// One read with a name prompt that GA ends and a GMCP comm message: the batch lists main events
// first (the text and the raw gmcp item), then the comm text and break on channel ooc, then the
// login echo of the name. The login reply goes into batch.replies, not session.outgoing, and
// comm_events is left empty.
TEST(ReceiveStep, BatchHoldsMainThenCommThenLogin) {
  Session session = new_session(SessionConfig{});
  set_login(session, LoginCredentials{"bob", "secret"});
  (void)receive(session, telnet::command(telnet::WILL, telnet::GMCP));
  session.outgoing.clear();
  const Bytes read =
      concat({bytes_of("Name: "), Bytes{telnet::IAC, telnet::GA},
              telnet::gmcp("Comm.Channel.Text", R"({"channel":"ooc","talker":"Ana","text":"hi"})")});
  ReceiveBatch batch;
  session_receive(session, read, batch);
  EXPECT_EQ(
      write_events_message(batch_events(batch)),
      batch_of(
          {text_item("Name: "),
           R"({"sink":"main","t":"gmcp","package":"Comm.Channel.Text","data":{"channel":"ooc","talker":"Ana","text":"hi"}})",
           R"({"sink":"comm","channel":"ooc","t":"text","text":"hi","style":{}})",
           R"({"sink":"comm","channel":"ooc","t":"break"})", R"({"sink":"main","t":"echo","text":"bob"})"}));
  EXPECT_EQ(batch.replies, bytes_of("bob\r\n"));
  EXPECT_TRUE(session.outgoing.empty());
  EXPECT_TRUE(session.comm_events.empty());
}

} // namespace
} // namespace quorath
