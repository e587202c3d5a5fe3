// Every buffer that a server fills has a limit: an oversized item is dropped (or, for the
// current line, its oldest part), memory stays bounded, and parsing goes on after it.
#include "core/input_limits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/receive.hpp"
#include "tests/support/test_game_server.hpp"

namespace quorath {
namespace {

using test_support::Bytes;
using test_support::bytes_of;
using test_support::concat;
using test_support::zlib_stream;
namespace telnet = test_support::telnet;

std::string repeated_text(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

Bytes repeated(std::string_view piece, std::size_t count) {
  return bytes_of(repeated_text(piece, count));
}

// The texts of a batch's main events, joined, with "|" for each break.
std::string main_transcript(const ReceiveBatch& batch) {
  std::string out;
  for (const RoutedEvent& item : batch_events(batch)) {
    if (item.sink != EventSink::Main) continue;
    if (const auto* text = std::get_if<TextEvent>(&item.event)) out += text->text;
    if (std::holds_alternative<BreakEvent>(item.event)) out += '|';
  }
  return out;
}

std::size_t gmcp_events(const ReceiveBatch& batch) {
  return std::ranges::count_if(batch_events(batch), [](const RoutedEvent& item) {
    return std::holds_alternative<GmcpEvent>(item.event);
  });
}

Bytes gmcp_of_size(std::size_t size) {
  const std::string head = "Big.Package \"";
  return telnet::gmcp("Big.Package", "\"" + std::string(size - head.size() - 1, 'g') + "\"");
}

Bytes comm_line(std::string_view text) {
  return telnet::gmcp("Comm.Channel.Text",
                      R"({"channel":"ooc","talker":"Ana","text":")" + std::string(text) + "\"}");
}

// `count` comm lines in one stream, the text of each made from its number.
Bytes comm_lines(int count, const std::function<std::string(int)>& text_of) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    const Bytes message = comm_line(text_of(i));
    out.insert(out.end(), message.begin(), message.end());
  }
  return out;
}

struct Row {
  const char* name;
  SessionConfig config;
  std::vector<Bytes> reads;
  // What the session holds after the reads, and the most it may hold.
  std::function<std::size_t(const Session&, const ReceiveBatch&)> held;
  std::size_t most;
  // The main text of the last read, and its GMCP messages: parsing went on after the item.
  std::string last_text;
  std::size_t last_gmcp = 0;
};

TEST(InputLimits, EveryBufferIsBounded) {
  SessionConfig comm_apart;
  comm_apart.comm_in_main = false;
  const auto sb_data = [](const Session& session, const ReceiveBatch&) { return session.sb_data.capacity(); };
  const auto csi = [](const Session& session, const ReceiveBatch&) { return session.ansi.csi_params.size(); };
  const auto line = [](const Session& session, const ReceiveBatch&) { return session.current_line.size(); };
  const auto remembered = [](const Session& session, const ReceiveBatch&) {
    return session.comm.recent_comm_lines().size();
  };
  const auto remembered_bytes = [](const Session& session, const ReceiveBatch&) {
    std::size_t bytes = 0;
    for (const RecentCommLine& item : session.comm.recent_comm_lines()) bytes += item.text.size();
    return bytes;
  };
  const auto inflated = [](const Session&, const ReceiveBatch& batch) { return batch.inflated.capacity(); };
  const Bytes gmcp_on = telnet::command(telnet::WILL, telnet::GMCP);
  const Bytes mccp_on = concat({telnet::command(telnet::WILL, telnet::MCCP2), telnet::mccp2_start()});

  const std::vector<Row> rows = {
      {"a GMCP message at the limit is delivered",
       {},
       {gmcp_on, concat({gmcp_of_size(subnegotiation_limit), bytes_of("ok\r\n")})},
       sb_data,
       subnegotiation_limit,
       "ok|",
       1},
      {"a GMCP message over the limit is dropped, the text after it shows",
       {},
       {gmcp_on, concat({gmcp_of_size(subnegotiation_limit + 1), bytes_of("ok\r\n")})},
       sb_data,
       subnegotiation_limit,
       "ok|",
       0},
      {"a subnegotiation without its end over many reads",
       {},
       {concat({bytes_of("a"), {telnet::IAC, telnet::SB, telnet::TTYPE}}), repeated("x", 2 << 20),
        repeated("y", 2 << 20), concat({{telnet::IAC, telnet::SE}, bytes_of("ok\r\n")})},
       sb_data,
       subnegotiation_limit,
       "ok|"},
      {"the next subnegotiation after an oversized one is read again",
       {},
       {gmcp_on, concat({gmcp_of_size(subnegotiation_limit + 10), telnet::gmcp("Small", "1")})},
       sb_data,
       subnegotiation_limit,
       "",
       1},
      {"a control sequence over the limit is skipped to its final byte",
       {},
       {concat({bytes_of("\x1B["), repeated("1;", 100000), bytes_of("31mok\r\n")})},
       csi,
       control_sequence_limit,
       "ok|"},
      {"a control sequence without an end",
       {},
       {bytes_of("\x1B["), repeated("9", 3 << 20), bytes_of("mok\r\n")},
       csi,
       control_sequence_limit,
       "ok|"},
      {"a line without an end keeps its last bytes",
       {},
       {repeated("abcdefgh", 4000), repeated("ijklmnop", 4000)},
       line,
       current_line_limit,
       repeated_text("ijklmnop", 4000)},
      {"comm lines that never meet a main line: the oldest are forgotten",
       comm_apart,
       {gmcp_on, comm_lines(2000, [](int i) { return "line " + std::to_string(i); })},
       remembered,
       recent_comm_lines_limit,
       "",
       2000},
      {"long comm lines: their text is bounded too",
       comm_apart,
       {gmcp_on, comm_lines(8, [](int i) { return std::string(300000, static_cast<char>('a' + i)); })},
       remembered_bytes,
       recent_comm_bytes_limit,
       "",
       8},
      {"a read that inflates past the limit is fed in parts, nothing lost",
       {},
       {mccp_on, zlib_stream(concat({repeated("z", 3 * inflate_output_limit), bytes_of("\r\nend\r\n")}))},
       inflated,
       inflate_output_limit,
       std::string(3 * inflate_output_limit, 'z') + "|end|"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Session session = new_session(row.config);
    ReceiveBatch batch;
    for (const Bytes& read : row.reads) session_receive(session, read, batch);
    EXPECT_LE(row.held(session, batch), row.most);
    if (!row.last_text.empty()) {
      EXPECT_EQ(main_transcript(batch), row.last_text);
    }
    EXPECT_EQ(gmcp_events(batch), row.last_gmcp);
  }
}

// The prompt rule reads the end of the line, so a long line cut at the front still masks input,
// and the cut never splits a character.
TEST(InputLimits, LongLineKeepsItsEnd) {
  Session session = new_session(SessionConfig{});
  ReceiveBatch batch;
  // Windows-1252 0x80 is the euro sign, three bytes in UTF-8: the limit falls inside one.
  session_receive(session, repeated("\x80", 9001), batch);
  EXPECT_EQ(session.current_line, repeated_text("\xE2\x82\xAC", current_line_limit / 3));
  session_receive(session, bytes_of("Senha: "), batch);
  EXPECT_TRUE(session.input_masked);
  EXPECT_TRUE(session.current_line.ends_with("Senha: "));
}

} // namespace
} // namespace quorath
