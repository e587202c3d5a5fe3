/*
 * Tests MCCP2 handling (option 86) in the session feed and in the decompressor on its own. The
 * start subnegotiation IAC SB 86 IAC SE is only acted on after the server's offer was accepted.
 * The feed stops right after that start, so the compressed bytes behind it are left for the
 * caller. The decompressor is checked on a zlib stream handed over in small reads and on inputs it
 * must reject. Each test keeps one Session across its session_feed calls, so later feeds see the
 * option and compression state left by earlier ones.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "core/decompressor.hpp"
#include "core/session.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

// Builds one complete zlib stream with zlib's one-shot compress; compressBound sizes the buffer
// for any input, and compress rewrites size to the bytes actually written, which the resize keeps.
// A failing compress only marks the test failed; the bytes are still returned.
Bytes deflate_zlib(std::string_view text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                     static_cast<uLong>(text.size())),
            Z_OK);
  out.resize(size);
  return out;
}

// a arrives by value, so the caller's vector is left as it was; the result is a followed by b.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Subnegotiation of option 86 with no data between SB and IAC SE, five bytes in all.
const Bytes start_sequence = bytes({IAC, SB, 86, IAC, SE});

TEST(TelnetMccp, StartSequenceStopsTheFeedBeforeCompressedBytes) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  // With the default config the offer is accepted: all three bytes are consumed and answered with
  // DO, and no event is made yet.
  ASSERT_EQ(session_feed(session, bytes({IAC, WILL, 86}), events), 3u);
  EXPECT_EQ(hex(session.outgoing), hex(bytes({IAC, DO, 86})));
  EXPECT_TRUE(session.mccp_armed());

  const Bytes compressed = deflate_zlib("hello");
  const Bytes chunk = concat(concat(bytes({"before"}), start_sequence), compressed);
  // 6 bytes of "before" plus the 5 of the start give 11; the compressed bytes after the start are
  // not counted, so the caller must pass them again once the inflater is active.
  EXPECT_EQ(session_feed(session, chunk, events), 6u + start_sequence.size());
  ASSERT_TRUE(session.compression.active());
  // The status event appears only once compression starts, with "c" for compression and "-" for
  // GMCP.
  EXPECT_EQ(describe(events), "text:before | status:c-");
  EXPECT_TRUE(session.mccp_armed());
}

// IAC IAC right after SB names option 255; the byte after it is that option's data, so a "V"
// there does not start compression, however the bytes are split into reads.
TEST(TelnetMccp, AnEscapedOptionByteIsNotACompressionStart) {
  // Every cut from 0 to the full length is tried, so each split point is covered, including an
  // empty first or second read.
  const Bytes chunk = bytes({IAC, WILL, 86, "te", IAC, SB, IAC, IAC, 86, IAC, SE, "xt\r\n"});
  for (std::size_t cut = 0; cut <= chunk.size(); ++cut) {
    Session session = new_session({});
    std::vector<SessionEvent> events;
    const Bytes first(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(cut));
    const Bytes second(chunk.begin() + static_cast<std::ptrdiff_t>(cut), chunk.end());
    EXPECT_EQ(session_feed(session, first, events), first.size()) << cut;
    EXPECT_EQ(session_feed(session, second, events), second.size()) << cut;
    EXPECT_FALSE(session.compression.active()) << cut;
    EXPECT_EQ(describe(events).find("status"), std::string::npos) << cut << ": " << describe(events);
    // The full transcript is checked only when the whole chunk came in the first read: the
    // subnegotiation splits the text into two runs and the CR LF gives a break.
    if (cut == chunk.size()) {
      EXPECT_EQ(describe(events), "text:te | text:xt | break");
    }
  }
}

TEST(TelnetMccp, StartSequenceAtTheEndOfAChunk) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  const Bytes chunk = concat(bytes({IAC, WILL, 86, "x"}), start_sequence);
  // The offer and the start in one read count as in two: the offer is acted on first.
  EXPECT_EQ(session_feed(session, chunk, events), chunk.size());
  ASSERT_TRUE(session.compression.active());
  EXPECT_EQ(describe(events), "text:x | status:c-");
}

TEST(TelnetMccp, RepeatedStartWhileInflating) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  // The offer and the start go in one read; their events are then dropped so that only the
  // repeated starts are checked.
  session_feed(session, concat(bytes({IAC, WILL, 86}), start_sequence), events);
  ASSERT_TRUE(session.compression.active());
  events.clear();

  // At the very end of inflated data the running stream stays and nothing is reported.
  EXPECT_EQ(session_feed(session, start_sequence, events), start_sequence.size());
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(session.compression.active());

  // With bytes after it a fresh stream replaces the old one.
  const Bytes chunk = concat(start_sequence, bytes({"zz"}));
  // The feed stops right after the start again and leaves "zz" for the new stream; the replacement
  // is reported with a fresh status event.
  EXPECT_EQ(session_feed(session, chunk, events), start_sequence.size());
  EXPECT_EQ(describe(events), "status:c-");
}

TEST(TelnetMccp, StatusCarriesGmcpState) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  session_feed(session, concat(bytes({IAC, WILL, 201, IAC, WILL, 86}), start_sequence), events);
  // Accepting GMCP reports status at once, while accepting MCCP reports nothing; the start then
  // reports both flags together.
  EXPECT_EQ(describe(events), "status:-g | status:cg");
}

TEST(TelnetMccp, WontKeepsAnExistingInflater) {
  Session session = new_session({});
  std::vector<SessionEvent> events;
  session_feed(session, concat(bytes({IAC, WILL, 86}), start_sequence), events);
  // WONT after the stream has begun turns the option off and disarms the start, but leaves the
  // running inflater in place.
  session_feed(session, bytes({IAC, WONT, 86}), events);
  EXPECT_TRUE(session.compression.active());
  EXPECT_FALSE(session.mccp_armed());
  EXPECT_FALSE(session.remote_enabled(86));
}

TEST(TelnetMccp, DecompressorInflatesAcrossSteps) {
  const std::string text(100000, 'q');
  const Bytes compressed = deflate_zlib(text + "end");
  DecompressorState inflater;
  std::string out;
  // The output room is 4096 bytes, far smaller than the 100003 inflated bytes, so one read may
  // have to be drained over several steps.
  std::vector<std::uint8_t> room(4096);
  std::size_t pos = 0;
  InflateStatus status = InflateStatus::Ok;
  // Feed it in small reads, as a slow server would send them.
  while (status != InflateStatus::StreamEnd) {
    // Reads are at most 7 bytes; the last one takes whatever is left.
    const std::size_t length = std::min<std::size_t>(7, compressed.size() - pos);
    std::span<const std::uint8_t> input(compressed.data() + pos, length);
    do {
      const InflateStep step = inflater.inflate_step(input, room);
      out.append(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(step.produced));
      input = input.subspan(step.consumed);
      pos += step.consumed;
      status = step.status;
      // BufferError is allowed as well: it means a step could make no progress, not that the
      // stream is broken.
      ASSERT_TRUE(status == InflateStatus::Ok || status == InflateStatus::StreamEnd ||
                  status == InflateStatus::BufferError);
      // A room that was not filled and input that is used up mean this read is drained, so the
      // next one is fetched; a full room may hide more output, so the same input is stepped again.
      if (step.produced < room.size() && input.empty()) break;
    } while (status != InflateStatus::StreamEnd);
  }
  EXPECT_EQ(out, text + "end");
  // pos sums the consumed counts, so this shows the stream end came exactly at the last compressed
  // byte.
  EXPECT_EQ(pos, compressed.size());
}

TEST(TelnetMccp, DecompressorReportsFailures) {
  struct Case {
    const char* name;
    Bytes input;
    InflateStatus status;
  };
  // A zlib header whose FDICT bit is set (0x78 0xBB passes the header check) asks for a dictionary.
  const std::vector<Case> cases = {
      {"garbage", bytes({"this is not zlib"}), InflateStatus::Failure},
      {"preset dictionary", bytes({0x78, 0xBB, 0, 0, 0, 1}), InflateStatus::NeedDictionary},
      {"no input", {}, InflateStatus::BufferError},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    DecompressorState inflater;
    std::vector<std::uint8_t> room(64);
    // Each row gets a fresh inflater and only the status of its first step is checked.
    EXPECT_EQ(inflater.inflate_step(row.input, room).status, row.status);
  }
}

} // namespace
} // namespace quorath
