#include "core/unicode_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/utf8.hpp"
#include "core/charset/utf8_decoder.hpp"

namespace quorath {

std::string to_lower_unicode(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (const char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return out;
  }
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  unicode.toUTF8String(out);
  return out;
}

std::string_view trim_unicode_white_space(std::string_view text) {
  // The ASCII characters with the White_Space property, decided without the Unicode tables:
  // GMCP bodies begin and end with ASCII nearly always.
  const auto ascii_white_space = [](unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    if (const auto byte = static_cast<unsigned char>(text[begin]); byte < 0x80) {
      if (!ascii_white_space(byte)) break;
      ++begin;
      continue;
    }
    const Utf8Char ch = read_utf8_char(text, begin);
    if (!u_isUWhiteSpace(static_cast<UChar32>(ch.cp))) break;
    begin += ch.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    if (const auto byte = static_cast<unsigned char>(text[end - 1]); byte < 0x80) {
      if (!ascii_white_space(byte)) break;
      --end;
      continue;
    }
    // Step back to the start of the last character: at most four bytes, skipping continuations.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    const Utf8Char ch = read_utf8_char(text, start);
    if (start + ch.length != end) {
      // Not one well-formed character ending here; it cannot be white space.
      break;
    }
    if (!u_isUWhiteSpace(static_cast<UChar32>(ch.cp))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_unicode_alphabetic(char32_t cp) {
  return u_isUAlphabetic(static_cast<UChar32>(cp)) != 0;
}

bool is_unicode_lower_case(char32_t cp) {
  return u_isULowercase(static_cast<UChar32>(cp)) != 0;
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  Utf8StreamDecoder decoder;
  decoder.decode(bytes, out);
  // The message is complete: a sequence cut short by its end is malformed.
  if (decoder.holds_partial_sequence()) append_utf8(out, replacement_character);
  return out;
}

std::size_t count_scalar_values(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += read_utf8_char(text, pos).length) ++count;
  return count;
}

} // namespace quorath
