/*
 * Decodes single characters with the lead-byte ranges from utf8.hpp, and validates whole texts by
 * walking them one character at a time while skipping ASCII eight bytes at a time.
 */
#include "base/utf8.hpp"

#include <cstring>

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
    // A byte out of range is not consumed: the U+FFFD covers only the bytes before it, and that
    // byte is read again as a new start, so E0 80 reads as two one-byte U+FFFD.
    if (byte < expect.lower || byte > expect.upper) return {replacement_character, length};
    expect.lower = 0x80;
    expect.upper = 0xBF;
    cp = (cp << 6) | (byte & 0x3Fu);
    ++length;
  }
  return {cp, length};
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Eight ASCII bytes at a time.
    if (pos + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        pos += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Utf8Char ch = read_utf8_char(text, pos);
    // An encoded U+FFFD reads the same as a malformed sequence; only its bytes tell the two apart.
    if (ch.cp == replacement_character && text.substr(pos, ch.length) != "\xEF\xBF\xBD") return false;
    pos += ch.length;
  }
  return true;
}

} // namespace quorath
