/*
 * Checks encode_outgoing, which turns a UTF-8 input line into bytes for the session's character
 * set. The expected results: UTF-8 mode returns the bytes unchanged, and Windows-1252 and
 * still-undecided sessions get Windows-1252. Characters with no Windows-1252 byte, astral ones and
 * malformed input each become a single '?'.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/charset/encode_outgoing.hpp"

namespace quorath {
namespace {

struct EncodeCase {
  const char* name;
  DecoderMode mode;
  std::string line;
  std::vector<std::uint8_t> expected;
};

TEST(CharsetEncode, LinesTakeTheSessionCharacterSet) {
  // Line breaks and C1 code points pass through as their bytes, the euro sign becomes 0x80, and an
  // empty line gives no bytes.
  const std::vector<EncodeCase> cases = {
      {"ascii", DecoderMode::Windows1252, "look", {'l', 'o', 'o', 'k'}},
      {"accents and euro",
       DecoderMode::Windows1252,
       "\xC3\xA1\xC3\xA7\xC3\xA3o \xE2\x82\xAC",
       {0xE1, 0xE7, 0xE3, 'o', ' ', 0x80}},
      {"undecided auto is windows-1252", DecoderMode::Undecided, "\xC3\xA1", {0xE1}},
      {"missing character",
       DecoderMode::Windows1252,
       "a\xE2\x86\x92"
       "b",
       {'a', '?', 'b'}},
      {"astral character", DecoderMode::Windows1252, "\xF0\x9F\x98\x80", {'?'}},
      {"y with diaeresis", DecoderMode::Windows1252, "\xC3\xBF", {0xFF}},
      {"C1 control kept", DecoderMode::Windows1252, "\xC2\x81", {0x81}},
      {"line breaks are not inspected", DecoderMode::Windows1252, "a\r\nb", {'a', '\r', '\n', 'b'}},
      {"empty", DecoderMode::Windows1252, "", {}},
      {"utf-8 unchanged", DecoderMode::Utf8, "\xE2\x86\x92\xC3\xA9", {0xE2, 0x86, 0x92, 0xC3, 0xA9}},
      {"malformed input text",
       DecoderMode::Windows1252,
       "a\xFF"
       "b",
       {'a', '?', 'b'}},
  };
  for (const EncodeCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(encode_outgoing(row.mode, row.line), row.expected);
  }
}

} // namespace
} // namespace quorath
