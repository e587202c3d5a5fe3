#pragma once
// The WHATWG UTF-8 decoder as a stream that never ends: a sequence cut by the end of one chunk is
// completed by the next, each maximal malformed subpart becomes one U+FFFD, and a byte-order mark
// is an ordinary character.
#include <cstdint>
#include <span>
#include <string>

namespace quorath {

class Utf8StreamDecoder {
 public:
  // Decodes one more chunk of the stream and appends its text to `out`.
  void decode(std::span<const std::uint8_t> bytes, std::string& out);

  // True while the bytes of an unfinished sequence are held for the next chunk.
  bool holds_partial_sequence() const { return m_bytes_needed != 0; }

  bool operator==(const Utf8StreamDecoder&) const = default;

 private:
  char32_t m_code_point = 0;
  std::uint8_t m_bytes_seen = 0;
  std::uint8_t m_bytes_needed = 0;
  std::uint8_t m_lower_boundary = 0x80;
  std::uint8_t m_upper_boundary = 0xBF;
};

} // namespace quorath
