#pragma once

// Glyph bitmaps of a FreeType face.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyphs/face_cache.hpp"
#include "glyphs/glyph_types.hpp"

namespace quorath {

// One character of a face at a pixel size. No glyph (an empty optional) only for a raster face
// whose character set lacks the character; a FreeType error answers its text.
[[nodiscard]] std::expected<std::optional<GlyphBitmap>, std::string> render_face_glyph(const CachedFace& face,
                                                                                       std::uint32_t size_px,
                                                                                       Antialias antialias,
                                                                                       char32_t code_point);

// Every code point of the text in order; a character a raster face lacks is drawn as "?" and
// keeps its own code point. The first error ends the whole request.
[[nodiscard]] std::expected<std::vector<GlyphBitmap>, std::string> rasterize_chars(const CachedFace& face,
                                                                                   const FontSpec& spec,
                                                                                   std::string_view text);

// Copies a rendered FreeType bitmap into a glyph's coverage, width and channels.
void copy_rendered_bitmap(const FT_Bitmap& bitmap, GlyphBitmap& glyph);

// The byte of a raster face's character set for a code point: code page 437 for charset 255,
// windows-1252 for any other.
std::optional<std::uint8_t> raster_charset_byte(std::uint8_t charset, char32_t code_point);

// 26.6 fixed point to the nearest whole pixel, halves up, on the value's low 32 bits.
std::int32_t round_26_6(FT_Pos value);

} // namespace quorath
