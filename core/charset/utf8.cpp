/*
 * Reads the code point starting at byte `pos` (which must be below text.size()) and its length in
 * bytes, giving U+FFFD over the bytes read so far for a bad lead, an out-of-range continuation or
 * a cut-off sequence.
 */
#include "core/charset/utf8.hpp"

namespace quorath {

Utf8Char read_utf8_char(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  Utf8Lead expect = classify_utf8_lead(lead);
  if (expect.continuations == 0) return {replacement_character, 1};
  char32_t cp = expect.bits;
  std::size_t length = 1;
  for (std::size_t i = 0; i < expect.continuations; ++i) {
    if (pos + length >= text.size()) return {replacement_character, length};
    const auto byte = static_cast<std::uint8_t>(text[pos + length]);
    // The offending byte is not counted in the length, so the caller's next read starts at it.
    if (byte < expect.lower || byte > expect.upper) return {replacement_character, length};
    expect.lower = 0x80;
    expect.upper = 0xBF;
    cp = (cp << 6) | (byte & 0x3Fu);
    ++length;
  }
  return {cp, length};
}

} // namespace quorath
