/*
 * Turns a typed UTF-8 line into outgoing bytes: copied unchanged in UTF-8 mode, otherwise read
 * character by character into windows-1252.
 */
#include "core/charset/encode_outgoing.hpp"

#include <cstddef>

#include "base/windows1252.hpp"
#include "base/utf8.hpp"

namespace quorath {

std::vector<std::uint8_t> encode_outgoing(DecoderMode mode, std::string_view line) {
  std::vector<std::uint8_t> bytes;
  // Either branch writes at most one byte per input byte.
  bytes.reserve(line.size());
  if (mode == DecoderMode::Utf8) {
    bytes.assign(line.begin(), line.end());
    return bytes;
  }
  std::size_t pos = 0;
  while (pos < line.size()) {
    const Utf8Char ch = read_utf8_char(line, pos);
    pos += ch.length;
    bytes.push_back(windows1252_encode(ch.cp).value_or(std::uint8_t{'?'}));
  }
  return bytes;
}

} // namespace quorath
