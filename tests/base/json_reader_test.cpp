/*
 * Checks read_json, which parses text under a nesting limit, and json_read_error_text, which turns
 * its errors into a message with a line and column. Accepted input is shown through `dump`, so
 * object keys come out sorted. Refusals cover trailing text, out-of-range numbers, NUL bytes and
 * nesting past the limit, each at the column where reading stopped.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/json_reader.hpp"

namespace quorath {
namespace {

// `depth` openers followed by as many closers, for example nested(2) gives "[[]]".
std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

// What the reader answers: the compact value, or the error with its position.
std::string read(std::string_view text, std::size_t max_depth = max_json_depth) {
  auto value = read_json(text, max_depth);
  return value ? value->dump() : "error: " + json_read_error_text(text, value.error());
}

TEST(JsonReader, RefusesWhatWouldAbortOrOverflowWithTheReadersText) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Overflow is reported at the number's last character, as in column 10 for 1e999. Underflow
  // reads as 0.0, and a NUL byte after a full value counts as trailing text. The one-past-limit
  // bracket of nested(max_json_depth + 1) is at column 129. The brackets in the string are not
  // counted, so the last case fails at column 7 + 128 = 135.
  const Case cases[] = {
      {R"( {"b":[1,2.5],"a":null} )", R"({"a":null,"b":[1,2.5]})"},
      {"{} x", "error: trailing characters at line 1 column 4"},
      {"", "error: EOF while parsing a value at line 1 column 1"},
      {R"({"x":1e999})", "error: number out of range at line 1 column 10"},
      {"[-1e400]", "error: number out of range at line 1 column 7"},
      {"1e-400", "0.0"},
      {std::string("{\"a\":1}\0garbage", 15), "error: trailing characters at line 1 column 8"},
      {std::string("{\"a\":1}\0", 8), "error: trailing characters at line 1 column 8"},
      {std::string("[1,\0]", 5), "error: unexpected NUL byte at line 1 column 4"},
      {std::string("\"a\0\"", 4), "error: unexpected NUL byte at line 1 column 3"},
      {nested(max_json_depth), nested(max_json_depth)},
      {nested(max_json_depth + 1), "error: recursion limit exceeded at line 1 column 129"},
      {"[\"[[[\"," + nested(max_json_depth) + "]", "error: recursion limit exceeded at line 1 column 135"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

TEST(JsonReader, DocumentsNestedFarPastTheLimitAreRefusedWithoutRecursing) {
  // At these depths the same column is reported, so reading stops at the first bracket past the
  // limit. Each object opener takes 5 characters, so the one past the limit starts at 5 * 128 + 1
  // = 641.
  for (std::size_t depth : {70'000, 200'000}) {
    const std::string arrays = nested(depth);
    EXPECT_EQ(read(arrays), "error: recursion limit exceeded at line 1 column 129");
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    EXPECT_EQ(read(objects), "error: recursion limit exceeded at line 1 column 641");
  }
  // An explicit limit replaces the default.
  EXPECT_EQ(read(nested(131), 131), nested(131));
}

} // namespace
} // namespace quorath
