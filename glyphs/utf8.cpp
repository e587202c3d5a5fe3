/*
 * Expands UTF-8 text into its code points by reading one character at a time with base's reader.
 */
#include "glyphs/utf8.hpp"

namespace quorath {

std::vector<char32_t> utf8_code_points(std::string_view text) {
  std::vector<char32_t> out;
  // Each code point takes at least one byte, so the text's length bounds the count.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = read_utf8_char(text, pos);
    out.push_back(ch.cp);
    pos += ch.length;
  }
  return out;
}

} // namespace quorath
