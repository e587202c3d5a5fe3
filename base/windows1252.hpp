#pragma once
// windows-1252 as the WHATWG Encoding Standard defines it: 0x80..0x9F map through its index
// (the five bytes it leaves undefined map to the C1 controls of the same value), every other
// byte maps to the code point of the same value.
#include <array>
#include <cstdint>
#include <optional>

namespace quorath {

inline constexpr std::array<char16_t, 32> windows1252_high_index = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code point of one windows-1252 byte.
constexpr char32_t windows1252_decode(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return windows1252_high_index[byte - 0x80];
  return byte;
}

// The windows-1252 byte of a code point, or none when windows-1252 has no byte for it.
constexpr std::optional<std::uint8_t> windows1252_encode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
  for (std::size_t i = 0; i < windows1252_high_index.size(); ++i) {
    if (windows1252_high_index[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

} // namespace quorath
