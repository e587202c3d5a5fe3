#pragma once
// The program's one JSON writer, for every JSON text it makes: answers to the page, the files it
// stores, GMCP and the connection messages. Objects come out with their keys in the value's
// byte-wise order; texts keep UTF-8 as it is and escape only what JSON requires.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

namespace quorath {

// Appends a JSON string: quotation mark, backslash and control characters escaped, everything
// else as UTF-8. Bytes that are not UTF-8 come out as U+FFFD rather than as invalid JSON.
void append_json_string(std::string& out, std::string_view text);
// The same for text known to be valid UTF-8 (a decoder's output): non-ASCII bytes are copied
// without being read again.
void append_json_string_of_utf8(std::string& out, std::string_view text);
// The most bytes that a text of `size` bytes takes written as a JSON string.
constexpr std::size_t json_string_bound(std::size_t size) {
  return 6 * size + 2;
}
// Writes a text known to be valid UTF-8 as a JSON string at `out`, which has room for
// json_string_bound(text.size()) bytes, and gives the end of what it wrote.
char* write_json_string_of_utf8(char* out, std::string_view text);
// The end of the run from `pos` that a JSON string holds as it is: no quotation mark, backslash
// or control character (bytes of UTF-8 sequences count as plain).
std::size_t json_plain_run_end(std::string_view text, std::size_t pos);

// Eight bytes of text, read as one word, with the high bit set of each byte that a JSON string
// cannot hold as it is (a control character, a quotation mark, a backslash); bytes of 0x80 and
// above are never flagged. The lowest byte flagged is exact, those above it may not be.
constexpr std::uint64_t json_special_bytes(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  const auto zero_bytes = [](std::uint64_t x) { return (x - ones) & ~x; };
  const std::uint64_t below_space = (word - 0x20 * ones) & ~word;
  return (below_space | zero_bytes(word ^ (ones * '"')) | zero_bytes(word ^ (ones * '\\'))) &
         0x8080808080808080u;
}

// A JSON text with each character beyond ASCII written as a \u escape (a pair of them beyond
// U+FFFF): the same JSON, in ASCII alone. Bytes that are not UTF-8 come out as U+FFFD. A text
// that is ASCII already comes back as it is, without a copy.
std::string ascii_json_text(std::string text);

// Appends an integer in decimal.
template <typename Integer>
void append_decimal(std::string& out, Integer value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Appends a JsonValue in the compact layout.
void append_json_value(std::string& out, const JsonValue& value);

// The compact layout of every JSON answer and map file.
std::string write_compact_json(const JsonValue& value);
// The layout of the settings and triggers files: two spaces per level, "key": value, no final
// line break.
std::string write_pretty_json(const JsonValue& value);

} // namespace quorath
