/*
 * Reads the two token kinds the quick reader and the canonical writer share: texts, with escapes
 * decoded, and whole numbers. read_json_text scans plain bytes and returns a view into the input
 * when no escape occurs. At the first backslash it copies what was scanned into scratch, then
 * alternates between decoding escapes and appending plain runs. read_json_whole_number checks the
 * form with json_whole_number_end, sums short digit strings directly, and leaves longer ones to
 * from_chars, which checks their range.
 */
#include "core/json_tokens.hpp"

#include <algorithm>
#include <charconv>

#include "base/json_writer.hpp"
#include "base/utf8.hpp"

namespace quorath {

namespace {

// Reads four hex digits from `pos` into `unit`, moving past them; "00e9" gives 0xE9. It returns
// false when fewer than four bytes remain or a byte is not a hex digit, and `pos` may then have
// moved part way.
bool read_hex4(std::string_view text, std::size_t& pos, std::uint32_t& unit) {
  if (text.size() - pos < 4) return false;
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text[pos++];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
  }
  return true;
}

bool read_escape(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size()) return false;
  const char c = text[pos++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out += c;
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'u': {
      std::uint32_t unit = 0;
      if (!read_hex4(text, pos, unit)) return false;
      // Surrogate pairs and their faults are left to the full reader.
      if (unit >= 0xD800 && unit <= 0xDFFF) return false;
      append_utf8(out, static_cast<char32_t>(unit));
      return true;
    }
    default:
      return false;
  }
}

// Bytes from 0x80 up count as plain, because the input is taken to be valid UTF-8.
bool is_plain_text_byte(unsigned char byte) {
  return byte >= 0x20 && byte != '"' && byte != '\\';
}

} // namespace

std::optional<std::string_view> read_json_text(std::string_view text, std::size_t& pos,
                                               std::string& scratch) {
  // `pos` starts on the opening quote; `start` is the first byte of the content.
  const std::size_t start = ++pos;
  // Keys and short texts end within a few bytes; longer ones are scanned in words.
  const std::size_t short_end = std::min(text.size(), pos + 8);
  while (pos < short_end && is_plain_text_byte(static_cast<unsigned char>(text[pos]))) ++pos;
  // The longer scan runs only when all eight bytes were plain.
  if (pos == short_end) pos = json_plain_run_end(text, pos);
  if (pos >= text.size()) return std::nullopt;
  // For the text "abc" starting at 0: start is 1, the scan stops on the quote at 4, and "abc" is
  // returned with pos 5.
  if (text[pos] == '"') return text.substr(start, pos++ - start);
  // A backslash or control byte was met: the plain part so far becomes the start of the decoded
  // text.
  scratch.assign(text.substr(start, pos - start));
  while (true) {
    if (pos >= text.size()) return std::nullopt;
    const char c = text[pos++];
    if (c == '"') return std::string_view(scratch);
    // A control byte, or an escape read_escape rejects, ends the read with none.
    if (c != '\\' || !read_escape(text, pos, scratch)) return std::nullopt;
    const std::size_t run = pos;
    pos = json_plain_run_end(text, pos);
    scratch.append(text.substr(run, pos - run));
  }
}

std::optional<JsonWholeNumber> read_json_whole_number(std::string_view text, std::size_t& pos) {
  const auto end = json_whole_number_end(text, pos);
  if (!end) return std::nullopt;
  JsonWholeNumber number;
  number.negative = text[pos] == '-';
  const std::size_t digits = pos + (number.negative ? 1 : 0);
  // At most 18 digits is below 10^18, under 2^63 (about 9.22×10^18), so the sum cannot overflow
  // and its negation fits int64.
  if (*end - digits <= json_digits_in_range) {
    std::uint64_t value = 0;
    for (std::size_t i = digits; i < *end; ++i)
      value = 10 * value + static_cast<unsigned char>(text[i] - '0');
    if (number.negative) {
      number.signed_value = -static_cast<std::int64_t>(value);
    } else {
      number.unsigned_value = value;
    }
    pos = *end;
    return number;
  }
  // For a negative number `first` includes the '-', which signed from_chars accepts. A value out
  // of range, such as 18446744073709551616 (2^64), gives an error and so none.
  const char* first = text.data() + pos;
  const char* last = text.data() + *end;
  const auto result = number.negative ? std::from_chars(first, last, number.signed_value)
                                      : std::from_chars(first, last, number.unsigned_value);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  pos = *end;
  return number;
}

} // namespace quorath
