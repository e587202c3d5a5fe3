// The program's JSON writer must write what the JSON library itself writes, byte for byte, in both
// layouts: the files and answers written before it came must read back and compare the same.
#include "base/json_writer.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "base/utf8.hpp"

namespace quorath {
namespace {

// The compact output must match `dump()` and the pretty output must match `dump(2)`. The values
// cover null, booleans, the largest unsigned 64-bit integer, doubles and text with control and
// non-ASCII characters. They also include nested arrays and objects, with object keys given out of
// order.
TEST(JsonWriter, WritesWhatTheLibraryWrites) {
  const std::vector<JsonValue> values = {
      JsonValue(),
      JsonValue(true),
      JsonValue(-42),
      JsonValue(18446744073709551615u),
      JsonValue(0.1),
      JsonValue(1e20),
      JsonValue(-1.5e-7),
      JsonValue(100.0),
      JsonValue("quote \" backslash \\ tab \t bell \x07 del \x7F ação € 😀"),
      JsonValue::array(),
      JsonValue::object(),
      JsonValue::parse(R"({"b":[1,{"c":[]},{}],"a":{"x":null,"y":"z"},"e":[[[]]],"d":2.5})"),
      JsonValue::parse(R"([{"name":"Ana","type":"player"},{"name":"Rato","type":"mob"}])"),
  };
  for (const JsonValue& value : values) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(write_compact_json(value), value.dump());
    EXPECT_EQ(write_pretty_json(value), value.dump(2));
  }
}

// The first special character moves through offsets 0 to 19, and the second always follows it 19
// bytes later. Each one therefore lands at many different offsets within the text.
TEST(JsonWriter, EscapesWhatItMustAtEveryPositionOfTheWordScan) {
  const std::vector<std::string> specials = {"\"",   "\\",   "\n",       "\x01",
                                             "\x1F", "\x7F", "\xC3\xA9", "\xE2\x82\xAC"};
  for (std::size_t pos = 0; pos < 20; ++pos) {
    for (const std::string& special : specials) {
      const JsonValue text(std::string(pos, 'a') + special + std::string(19 - pos, 'b') + special);
      EXPECT_EQ(write_compact_json(text), text.dump()) << pos;
      // Text known to be UTF-8 comes out the same without being checked.
      std::string trusted;
      append_json_string_of_utf8(trusted, text.get<std::string>());
      EXPECT_EQ(trusted, text.dump()) << pos;
    }
  }
}

TEST(JsonWriter, AsciiJsonTextEscapesEveryCharacterBeyondAscii) {
  struct Case {
    std::string json;
    std::string ascii;
  };
  const std::vector<Case> cases = {
      {"{\"t\":\"plain, \\\"quoted\\\"\"}", "{\"t\":\"plain, \\\"quoted\\\"\"}"},
      {"", ""},
      {"[\"ol\xC3\xA1\"]", "[\"ol\\u00e1\"]"},
      {"[\"\xC3\xA7\xC3\xA3o e \xC3\xAA\",\"fim\"]", "[\"\\u00e7\\u00e3o e \\u00ea\",\"fim\"]"},
      {"\"\xE2\x82\xAC 5\"", "\"\\u20ac 5\""},
      {"\"\xF0\x9F\x90\x89\"", "\"\\ud83d\\udc09\""},
      {"\"a\xFF"
       "b\"",
       "\"a\\ufffdb\""},
      {"\"0123456789abcdef\xC3\xA9\"", "\"0123456789abcdef\\u00e9\""},
  };
  for (const Case& row : cases) {
    const std::string ascii = ascii_json_text(row.json);
    EXPECT_EQ(ascii, row.ascii) << row.json;
    // A run of ASCII that reaches the end shows the output holds no byte beyond ASCII.
    EXPECT_EQ(ascii_run_end(std::span(reinterpret_cast<const std::uint8_t*>(ascii.data()), ascii.size()), 0),
              ascii.size());
  }
}

TEST(JsonWriter, TextThatIsNotUtf8ComesOutAsReplacementCharacters) {
  struct Case {
    std::string text;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
      {std::string("nul\0!", 5), "\"nul\\u0000!\""},
      {"0123456789abcdef\"0123456789", "\"0123456789abcdef\\\"0123456789\""},
  };
  for (const Case& row : cases) {
    std::string out;
    append_json_string(out, row.text);
    EXPECT_EQ(out, row.json);
    EXPECT_TRUE(is_valid_utf8(out));
  }
}

} // namespace
} // namespace quorath
