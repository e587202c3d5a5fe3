/*
 * Writes bytes as a compact JSON array of decimal numbers and reads such an array back, taking
 * each element whether stored as a signed or an unsigned integer.
 */
#include "platform/bridge/byte_list.hpp"

#include <charconv>

namespace quorath {

void append_byte_list(std::string& out, std::span<const std::uint8_t> bytes) {
  // At most three digits and a comma per byte, plus the two brackets.
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out.push_back('[');
  // Three digits hold the largest byte, 255, so the buffer never runs short.
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out.push_back(',');
    const auto end = std::to_chars(digits, digits + sizeof digits, bytes[i]).ptr;
    out.append(digits, end);
  }
  out.push_back(']');
}

std::optional<std::vector<std::uint8_t>> read_byte_list(const JsonValue& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const JsonValue& element : value) {
    // A number above 255, a negative one or a fraction refuses the whole list.
    if (element.is_number_unsigned() && element.get<std::uint64_t>() <= 255) {
      bytes.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
    } else if (element.is_number_integer() && element.get<std::int64_t>() >= 0 &&
               element.get<std::int64_t>() <= 255) {
      bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

} // namespace quorath
