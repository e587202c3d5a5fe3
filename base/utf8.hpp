#pragma once
// The program's UTF-8 helpers: encoding, reading one character, validating.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace quorath {

// The end of the run of ASCII bytes that starts at `pos`, read eight bytes at a time.
inline std::size_t ascii_run_end(std::span<const std::uint8_t> bytes, std::size_t pos) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  while (pos + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + pos, sizeof word);
    if ((word & high_bits) != 0) break;
    pos += 8;
  }
  while (pos < bytes.size() && bytes[pos] < 0x80) ++pos;
  return pos;
}

inline constexpr char32_t replacement_character = U'\uFFFD';

// Appends the UTF-8 form of a Unicode scalar value.
inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// What a lead byte begins: how many continuation bytes follow, the value bits it carries, and the
// range the first continuation byte must fall in (narrower after E0, ED, F0 and F4, which is how
// overlong forms, surrogates and values above U+10FFFF are refused). `continuations` is 0 for a
// byte that cannot begin a multi-byte sequence.
struct Utf8Lead {
  std::uint8_t continuations = 0;
  char32_t bits = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
};

constexpr Utf8Lead classify_utf8_lead(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, char32_t{lead} & 0x1Fu, 0x80, 0xBF};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {2, char32_t{lead} & 0x0Fu, std::uint8_t(lead == 0xE0 ? 0xA0 : 0x80),
            std::uint8_t(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {3, char32_t{lead} & 0x07u, std::uint8_t(lead == 0xF0 ? 0x90 : 0x80),
            std::uint8_t(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

// One character read from UTF-8 text: its value and how many bytes it took.
struct Utf8Char {
  char32_t cp;
  std::size_t length;
};

// Reads the character that starts at `pos` (pos < text.size()). A malformed sequence reads as
// U+FFFD covering its maximal malformed subpart, as the WHATWG decoder would, so that text from
// any source can be walked safely.
Utf8Char read_utf8_char(std::string_view text, std::size_t pos);

// Whether the bytes are well-formed UTF-8. The program's one validator.
bool is_valid_utf8(std::string_view text);

} // namespace quorath
