/*
 * Decodes a UTF-8 byte stream chunk by chunk, keeping an unfinished sequence in the member fields
 * between calls. ASCII runs are copied whole; a lead byte sets how many continuations follow and
 * the range allowed for the first; each continuation is range-checked and shifted into the code
 * point, which is appended once complete.
 */
#include "core/charset/utf8_decoder.hpp"

#include <cstddef>

#include "base/utf8.hpp"

namespace quorath {

void Utf8StreamDecoder::decode(std::span<const std::uint8_t> bytes, std::string& out) {
  out.reserve(out.size() + bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (m_bytes_needed == 0) {
      // Game text is mostly ASCII; copy such runs whole.
      const std::size_t run = ascii_run_end(bytes, pos) - pos;
      if (run != 0) {
        out.append(reinterpret_cast<const char*>(bytes.data() + pos), run);
        pos += run;
        continue;
      }
      const Utf8Lead lead = classify_utf8_lead(bytes[pos++]);
      if (lead.continuations == 0) {
        append_utf8(out, replacement_character);
      } else {
        m_bytes_needed = lead.continuations;
        m_code_point = lead.bits;
        m_lower_boundary = lead.lower;
        m_upper_boundary = lead.upper;
      }
      continue;
    }
    const std::uint8_t byte = bytes[pos];
    if (byte < m_lower_boundary || byte > m_upper_boundary) {
      // The sequence ends here; the byte is read again as the start of what follows.
      *this = Utf8StreamDecoder{};
      append_utf8(out, replacement_character);
      continue;
    }
    ++pos;
    // Only the first continuation has a range narrowed by the lead; later ones may take any byte
    // in 0x80..0xBF.
    m_lower_boundary = 0x80;
    m_upper_boundary = 0xBF;
    m_code_point = (m_code_point << 6) | (byte & 0x3F);
    if (++m_bytes_seen == m_bytes_needed) {
      append_utf8(out, m_code_point);
      *this = Utf8StreamDecoder{};
    }
  }
}

} // namespace quorath
