/*
 * Renders characters of a cached face into GlyphBitmap records. render_face_glyph loads one glyph,
 * through the face's character set for raster faces or at a pixel size with antialias-dependent
 * load flags for scalable ones. copy_rendered_bitmap then unpacks FreeType's bitmap into byte
 * coverage. rasterize_chars walks the text's code points, substituting "?" and then a blank
 * advance-only glyph, and stops at the first FreeType error.
 */
#include "glyphs/rasterize.hpp"

#include <cstdlib>

#include "base/windows1252.hpp"
#include "glyphs/code_page_437.hpp"
#include "glyphs/freetype_error.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {
namespace {

constexpr FT_Int32 load_flags(Antialias antialias) {
  // Off asks for a one-bit monochrome bitmap, Gray for FreeType's default eight-bit grey bitmap,
  // and Lcd for a bitmap three subpixels wide per pixel.
  switch (antialias) {
    case Antialias::Off:
      return FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    case Antialias::Gray:
      return FT_LOAD_RENDER;
    case Antialias::Lcd:
      return FT_LOAD_RENDER | FT_LOAD_TARGET_LCD;
  }
  return FT_LOAD_RENDER;
}

std::string error_text(FT_Error error) {
  return std::string(freetype_error_text(error));
}

} // namespace

std::int32_t round_26_6(FT_Pos value) {
  // Adding half a pixel (32) before the shift rounds halves up: 95 gives 1 and 96 gives 2.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 32u) >> 6;
}

std::optional<std::uint8_t> raster_charset_byte(std::uint8_t charset, char32_t code_point) {
  if (charset == 255) return code_page_437_encode(code_point);
  return windows1252_encode(code_point);
}

void copy_rendered_bitmap(const FT_Bitmap& bitmap, GlyphBitmap& glyph) {
  // Only the pitch's magnitude is used, as the byte distance between rows.
  const std::size_t stride = static_cast<std::size_t>(std::abs(bitmap.pitch));
  const std::size_t rows = bitmap.rows;
  const std::uint8_t* buffer = bitmap.buffer;
  std::size_t width = bitmap.width;
  glyph.channels = 1;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD) {
    // An LCD bitmap's width counts subpixels, so 30 subpixels become 10 pixels of 3 channels each.
    width = bitmap.width / 3;
    glyph.channels = 3;
  }
  const std::size_t row_bytes = width * glyph.channels;
  glyph.width = static_cast<std::uint32_t>(width);
  glyph.height = static_cast<std::uint32_t>(rows);
  glyph.coverage.assign(row_bytes * rows, 0);
  std::uint8_t* out = glyph.coverage.data();
  for (std::size_t r = 0; r < rows; ++r, out += row_bytes) {
    const std::uint8_t* row = buffer + r * stride;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (std::size_t n = 0; n < width; ++n) {
        // Monochrome rows pack eight pixels per byte, highest bit first. Pixel 10 is bit 0x20 of
        // byte 1, and a set bit becomes 255.
        out[n] = (row[n / 8] & (0x80u >> (n % 8))) ? 255 : 0;
      }
    } else {
      std::copy(row, row + row_bytes, out);
    }
  }
}

std::expected<std::optional<GlyphBitmap>, std::string> render_face_glyph(const CachedFace& face,
                                                                         std::uint32_t size_px,
                                                                         Antialias antialias,
                                                                         char32_t code_point) {
  FT_Face ft = face.face.get();
  if (face.raster) {
    // Raster faces are indexed by character-set byte. A code point without a byte, or a byte
    // without a glyph (index 0), gives no glyph rather than an error.
    const auto byte = raster_charset_byte(face.charset, code_point);
    if (!byte) return std::optional<GlyphBitmap>();
    const FT_UInt index = FT_Get_Char_Index(ft, *byte);
    if (index == 0) return std::optional<GlyphBitmap>();
    // Raster glyphs are always loaded monochrome, whatever antialias was asked for.
    if (FT_Error error = FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
      return std::unexpected(error_text(error));
    }
  } else {
    if (FT_Error error = FT_Set_Pixel_Sizes(ft, 0, size_px)) return std::unexpected(error_text(error));
    if (FT_Error error = FT_Load_Char(ft, code_point, load_flags(antialias)))
      return std::unexpected(error_text(error));
  }
  const FT_GlyphSlot slot = ft->glyph;
  GlyphBitmap glyph;
  glyph.ch = code_point;
  copy_rendered_bitmap(slot->bitmap, glyph);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  // The advance is 26.6 fixed point, so 640 becomes 10 pixels.
  glyph.advance = round_26_6(slot->advance.x);
  return glyph;
}

std::expected<std::vector<GlyphBitmap>, std::string> rasterize_chars(const CachedFace& face,
                                                                     const FontSpec& spec,
                                                                     std::string_view text) {
  const std::vector<char32_t> code_points = utf8_code_points(text);
  std::vector<GlyphBitmap> glyphs;
  glyphs.reserve(code_points.size());
  for (char32_t cp : code_points) {
    auto glyph = render_face_glyph(face, spec.size_px, spec.antialias, cp);
    if (!glyph) return std::unexpected(std::move(glyph.error()));
    // A missing glyph is replaced by "?", and failing that by a blank; either way the record then
    // takes the asked code point.
    if (!*glyph) {
      glyph = render_face_glyph(face, spec.size_px, spec.antialias, U'?');
      if (!glyph) return std::unexpected(std::move(glyph.error()));
      if (!*glyph) {
        // A face without "?" either: an empty glyph that still takes a cell's advance (the
        // strike's average width, as a bitmap font has no size to ask).
        const FT_Face ft = face.face.get();
        GlyphBitmap blank;
        // max_advance is the size's widest advance in 26.6 fixed point. When it is zero, the first
        // strike's width is used; with neither, the blank advances 0.
        if (ft->size && ft->size->metrics.max_advance != 0) {
          blank.advance = round_26_6(ft->size->metrics.max_advance);
        } else if (ft->num_fixed_sizes > 0) {
          blank.advance = ft->available_sizes[0].width;
        }
        glyph = std::optional<GlyphBitmap>(std::move(blank));
      }
    }
    (*glyph)->ch = cp;
    glyphs.push_back(std::move(**glyph));
  }
  return glyphs;
}

} // namespace quorath
