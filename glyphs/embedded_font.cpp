/*
 * Returns the linked-in font bytes as the span between a begin and an end symbol.
 */
#include "glyphs/embedded_font.hpp"

extern "C" const std::uint8_t quorath_embedded_font_begin[];
extern "C" const std::uint8_t quorath_embedded_font_end[];

namespace quorath {

std::span<const std::uint8_t> embedded_font_bytes() {
  return {quorath_embedded_font_begin, quorath_embedded_font_end};
}

} // namespace quorath
