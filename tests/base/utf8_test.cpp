// The one UTF-8 validator and reader of the program: the word-at-a-time scan must agree with the
// byte-by-byte reading wherever a sequence falls, and malformed input reads as the WHATWG decoder
// reads it.
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/windows1252.hpp"

namespace quorath {
namespace {

TEST(Utf8, ValidatorFollowsTheStandard) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"plain ascii longer than one word", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true}, // a replacement character that was sent as one
      {"\xF4\x8F\xBF\xBF", true},
      {"caf\xE9", false},          // Latin-1
      {"\xC0\xAF", false},         // overlong
      {"\xE0\x9F\xBF", false},     // overlong three-byte form
      {"\xED\xA0\x80", false},     // surrogate
      {"\xF4\x90\x80\x80", false}, // above U+10FFFF
      {"\xE2\x82", false},         // cut short
      {"\x80", false},
      {"\xFF", false},
  };
  for (const Case& row : cases) EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << row.bytes;
}

TEST(Utf8, ValidatorFindsAFaultAtEveryPositionOfTheWordScan) {
  const std::vector<std::string> faults = {"\x80", "\xC3", "\xE2\x82", "\xED\xA0\x80"};
  const std::vector<std::string> fine = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (std::size_t pos = 0; pos < 20; ++pos) {
    for (const std::string& fault : faults) {
      const std::string text = std::string(pos, 'a') + fault + std::string(20 - pos, 'b');
      EXPECT_FALSE(is_valid_utf8(text)) << pos;
      EXPECT_FALSE(is_valid_utf8(std::string(pos, 'a') + fault)) << pos;
    }
    for (const std::string& ch : fine) {
      EXPECT_TRUE(is_valid_utf8(std::string(pos, 'a') + ch + std::string(20 - pos, 'b'))) << pos;
    }
  }
}

TEST(Utf8, MalformedSequencesReadAsTheirMaximalSubpart) {
  struct Case {
    std::string bytes;
    char32_t cp;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\x80", replacement_character, 1},
      {"\xC0\xAF", replacement_character, 1}, // C0 never begins a sequence
      {"\xE2\x82"
       "A",
       replacement_character, 2},                 // cut by an ASCII byte: the A is read next
      {"\xE2\x82", replacement_character, 2},     // cut by the end of the text
      {"\xED\xA0\x80", replacement_character, 1}, // surrogate: the lead alone
      {"\xF4\x90\x80\x80", replacement_character, 1},
      {"\xF0\x9F\x98", replacement_character, 3},
  };
  for (const Case& row : cases) {
    const Utf8Char ch = read_utf8_char(row.bytes, 0);
    EXPECT_EQ(ch.cp, row.cp) << row.bytes;
    EXPECT_EQ(ch.length, row.length) << row.bytes;
  }
}

TEST(Utf8, EncodingReadsBackAtEveryLengthBoundary) {
  for (const char32_t cp : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFD',
                            U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    append_utf8(text, cp);
    const Utf8Char ch = read_utf8_char(text, 0);
    EXPECT_EQ(ch.cp, cp);
    EXPECT_EQ(ch.length, text.size());
    EXPECT_TRUE(is_valid_utf8(text));
  }
}

TEST(Windows1252, EveryByteEncodesBackToItself) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto encoded = windows1252_encode(windows1252_decode(static_cast<std::uint8_t>(byte)));
    ASSERT_TRUE(encoded.has_value()) << byte;
    EXPECT_EQ(*encoded, byte);
  }
  EXPECT_EQ(windows1252_decode(0x80), U'\u20AC');
  EXPECT_FALSE(windows1252_encode(U'\u0100').has_value());
}

} // namespace
} // namespace quorath
