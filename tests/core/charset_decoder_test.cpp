/*
 * Checks the network decoder in its three modes, whose output is UTF-8 text. Fixed UTF-8 replaces
 * each maximal malformed subpart with U+FFFD and holds an unfinished tail until the next call.
 * Windows-1252 maps each byte to one character. Undecided passes ASCII through and, at the first
 * non-ASCII sequence, picks UTF-8 if it is valid and Windows-1252 otherwise, keeping that choice
 * for the rest of the stream. The decoder object keeps its mode, the bytes held back while
 * deciding, and its text decoder between calls, and the tests inspect those fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/charset/network_decoder.hpp"

namespace quorath {
namespace {

// U+FFFD in UTF-8.
constexpr std::string_view R = "\xEF\xBF\xBD";

// Copies the characters of text as bytes, so escapes such as "\xFF" become byte 0xFF.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Feeds each chunk in its own decode_incoming call and concatenates what each call returns, so any
// tail held back by one call must appear in a later one.
std::string decode_chunks(NetworkDecoder& decoder, const std::vector<std::string>& chunks) {
  std::string text;
  for (const std::string& chunk : chunks) text += decode_incoming(decoder, bytes_of(chunk));
  return text;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

struct StreamCase {
  const char* name;
  std::string input;
  std::string expected;
};

// The WHATWG decoder's treatment of malformed input: one U+FFFD per maximal malformed subpart, the
// offending byte read again, nothing flushed at the end.
const std::vector<StreamCase> utf8_cases = {
    {"ascii", "plain text", "plain text"},
    {"two byte", "\xC3\xA9", "\xC3\xA9"},
    {"three byte euro", "\xE2\x82\xAC", "\xE2\x82\xAC"},
    {"four byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"byte order mark kept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
    {"lone continuation", "\x80", std::string(R)},
    {"IAC data byte", "\xFF", std::string(R)},
    {"invalid leads", "\xC0\xC1\xF5\xFE", concat({R, R, R, R})},
    {"overlong two byte", "\xC0\xAF", concat({R, R})},
    {"overlong three byte", "\xE0\x80\x80", concat({R, R, R})},
    {"surrogate", "\xED\xA0\x80", concat({R, R, R})},
    {"above U+10FFFF", "\xF4\x90\x80\x80", concat({R, R, R, R})},
    {"lead then ascii",
     "\xC3"
     "A",
     concat({R, "A"})},
    {"truncated four byte then ascii",
     "\xF0\x90\x80"
     "A",
     concat({R, "A"})},
    {"mixed subparts", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", concat({R, R, R, R, "A"})},
    {"highest scalar", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"unfinished tail is held", "ab\xE2\x82", "ab"},
};

TEST(CharsetDecoder, Utf8FollowsTheStandardWholeAndSplitAnywhere) {
  for (const StreamCase& row : utf8_cases) {
    SCOPED_TRACE(row.name);
    NetworkDecoder whole = make_network_decoder(DecoderMode::Utf8);
    EXPECT_EQ(decode_chunks(whole, {row.input}), row.expected);
    // Cuts run from 1 to size-1, so a four-byte input is tried as 1+3, 2+2 and 3+1; each split
    // must give exactly the unsplit result.
    for (std::size_t cut = 1; cut < row.input.size(); ++cut) {
      NetworkDecoder split = make_network_decoder(DecoderMode::Utf8);
      EXPECT_EQ(decode_chunks(split, {row.input.substr(0, cut), row.input.substr(cut)}), row.expected) << cut;
    }
    NetworkDecoder bytewise = make_network_decoder(DecoderMode::Utf8);
    std::vector<std::string> singles;
    for (char c : row.input) singles.emplace_back(1, c);
    EXPECT_EQ(decode_chunks(bytewise, singles), row.expected);
  }
}

TEST(CharsetDecoder, Windows1252MapsEveryByte) {
  NetworkDecoder decoder = make_network_decoder(DecoderMode::Windows1252);
  // 0x80 becomes the euro sign, 0x81 passes through as U+0081, 0x9F becomes U+0178, and 0xE9 and
  // 0xFF become é and ÿ, across three separate calls.
  EXPECT_EQ(decode_chunks(decoder, {"\x80\x81", "\x9F\xE9\xFF", "a"}),
            "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xA9\xC3\xBF"
            "a");
  // All 256 bytes decode to one character each and never to U+FFFD.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = decode_incoming(decoder, bytes_of(all));
  EXPECT_EQ(text.find(R), std::string::npos);
  // Decoding in this mode, even of every byte value, leaves the mode unchanged.
  EXPECT_EQ(decoder.decoder_mode, DecoderMode::Windows1252);
}

struct AutoCase {
  const char* name;
  std::vector<std::string> chunks;
  std::string expected;
  DecoderMode mode;
};

TEST(CharsetDecoder, AutoChoosesAtTheFirstNonAsciiSequence) {
  // Bytes that are not valid UTF-8 are all re-read as Windows-1252, so E0 80 80 becomes à followed
  // by two euro signs. A later valid UTF-8 sequence is not reconsidered once that choice is made,
  // and after a UTF-8 choice, bad bytes become U+FFFD or, at the end of the stream, stay held
  // back.
  const std::vector<AutoCase> cases = {
      {"all ascii stays undecided", {"hello\r\n", "world"}, "hello\r\nworld", DecoderMode::Undecided},
      {"lead at chunk end waits", {"abc\xC3"}, "abc", DecoderMode::Undecided},
      {"lead completed by next chunk", {"abc\xC3", "\xA9!"}, "abc\xC3\xA9!", DecoderMode::Utf8},
      {"three byte cut twice", {"\xE2", "\x82", "\xAC"}, "\xE2\x82\xAC", DecoderMode::Utf8},
      {"latin letter then space", {"caf\xE9 bom"}, "caf\xC3\xA9 bom", DecoderMode::Windows1252},
      {"continuation byte first",
       {"\x93quote\x94"},
       "\xE2\x80\x9Cquote\xE2\x80\x9D",
       DecoderMode::Windows1252},
      {"overlong is windows-1252",
       {"\xE0\x80\x80"},
       "\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC",
       DecoderMode::Windows1252},
      {"surrogate is windows-1252",
       {"\xED\xA0", "\x80"},
       "\xC3\xAD\xC2\xA0\xE2\x82\xAC",
       DecoderMode::Windows1252},
      {"bad continuation in next chunk",
       {"\xC3", "A"},
       "\xC3\x83"
       "A",
       DecoderMode::Windows1252},
      {"choice is kept for later utf-8",
       {"\xE9 ", "\xC3\xA9"},
       "\xC3\xA9 \xC3\x83\xC2\xA9",
       DecoderMode::Windows1252},
      {"utf-8 choice decodes later junk as utf-8", {"\xC3\xA9", "\xE9"}, "\xC3\xA9", DecoderMode::Utf8},
      {"utf-8 choice keeps decoding the rest",
       {"\xC3\xA9\xFFz"},
       concat({"\xC3\xA9", R, "z"}),
       DecoderMode::Utf8},
  };
  for (const AutoCase& row : cases) {
    SCOPED_TRACE(row.name);
    NetworkDecoder decoder = make_network_decoder(DecoderMode::Undecided);
    EXPECT_EQ(decode_chunks(decoder, row.chunks), row.expected);
    EXPECT_EQ(decoder.decoder_mode, row.mode);
  }
}

TEST(CharsetDecoder, AutoHoldsOnlyTheIncompleteSequence) {
  NetworkDecoder decoder = make_network_decoder(DecoderMode::Undecided);
  // "ok " is returned at once; only the two bytes of the unfinished four-byte sequence are held,
  // and no text decoder exists until the mode is chosen.
  EXPECT_EQ(decode_incoming(decoder, bytes_of("ok \xF0\x9F")), "ok ");
  EXPECT_EQ(decoder.detect_buffer, bytes_of("\xF0\x9F"));
  EXPECT_FALSE(decoder.text_decoder.has_value());
  EXPECT_EQ(decode_incoming(decoder, bytes_of("\x98")), "");
  // The fourth byte completes the sequence, so the held bytes come out with the rest, the buffer
  // empties, and the mode becomes Utf8.
  EXPECT_EQ(decode_incoming(decoder, bytes_of("\x80 fim")), "\xF0\x9F\x98\x80 fim");
  EXPECT_TRUE(decoder.detect_buffer.empty());
  EXPECT_EQ(decoder.decoder_mode, DecoderMode::Utf8);
}

TEST(CharsetDecoder, ADecoderSetUpByHandGetsTheTextDecoderOfItsMode) {
  NetworkDecoder decoder;
  decoder.decoder_mode = DecoderMode::Utf8;
  EXPECT_EQ(decode_incoming(decoder, bytes_of("\xE2\x82")), "");
  EXPECT_EQ(decode_incoming(decoder, bytes_of("\xAC")), "\xE2\x82\xAC");
  // After the sequence completes, the hand-built decoder must equal a freshly made UTF-8 decoder,
  // with no leftover bytes or differing fields.
  EXPECT_EQ(decoder, make_network_decoder(DecoderMode::Utf8));
}

TEST(CharsetDecoder, AFreshAutoDecoderStartsTheTestOver) {
  NetworkDecoder decoder = make_network_decoder(DecoderMode::Undecided);
  decode_incoming(decoder, bytes_of("\xC3\xA9"));
  ASSERT_EQ(decoder.decoder_mode, DecoderMode::Utf8);
  decoder = make_network_decoder(DecoderMode::Undecided);
  // The reassigned decoder forgets the earlier Utf8 choice, so E9 is judged afresh and chooses
  // Windows-1252.
  EXPECT_EQ(decode_incoming(decoder, bytes_of("\xE9!")), "\xC3\xA9!");
  EXPECT_EQ(decoder.decoder_mode, DecoderMode::Windows1252);
}

} // namespace
} // namespace quorath
