/*
 * Converts between bytes and standard padded base64: each group of three bytes becomes four
 * characters from the alphabet, and a short final group is padded with "=". Decoding takes only
 * text whose length is a multiple of four and allows padding only at the end.
 */
#include "platform/bridge/base64.hpp"

namespace quorath {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digit_value(char c) {
  // Characters outside the alphabet, including "=", give -1, which the decoder refuses.
  auto position = alphabet.find(c);
  return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Four characters per started group of three: 4 bytes need (4 + 2) / 3 = 2 groups, so 8
  // characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The three bytes make a 24-bit group that is cut into four 6-bit digits, highest first.
    std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    text += alphabet[(group >> 18) & 63];
    text += alphabet[(group >> 12) & 63];
    text += alphabet[(group >> 6) & 63];
    text += alphabet[group & 63];
  }
  // One or two bytes may remain; one gives two digits and "==", two give three digits and "=".
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t(bytes[i]) << 16;
    if (rest == 2) group |= std::uint32_t(bytes[i + 1]) << 8;
    text += alphabet[(group >> 18) & 63];
    text += alphabet[(group >> 12) & 63];
    text += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  // Unpadded text such as "QQ" is refused here, since every group must be four characters long.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int padding = 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      int value = 0;
      // Padding is allowed only in the third and fourth place of the last group; "=" anywhere else
      // falls through to digit_value and is refused.
      if (c == '=' && last && k >= 2) {
        ++padding;
      } else {
        // A digit after padding is malformed.
        if (padding > 0) return std::nullopt;
        value = digit_value(c);
        if (value < 0) return std::nullopt;
      }
      // A padding place shifts in zero bits, so the group keeps its 24-bit layout whatever the
      // padding count.
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    // One "=" drops the last byte, two drop the last two: "QQ==" gives one byte.
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return bytes;
}

} // namespace quorath
