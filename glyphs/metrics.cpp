/*
 * Computes a face's cell metrics in whole pixels. Raster faces take ascent, descent and line
 * height from values stored on the cached face. Scalable faces set the pixel size and then try the
 * VDMX table, then the OS/2 Windows ascent and descent, then FreeType's size metrics. Cell width
 * is the advance of a rendered "M". The underline comes from the descent for raster faces and from
 * the face's scaled underline fields for scalable ones.
 */
#include "glyphs/metrics.hpp"

#include <cmath>
#include <limits>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "glyphs/freetype_error.hpp"
#include "glyphs/rasterize.hpp"

namespace quorath {
namespace {

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Reads big-endian, as sfnt tables are stored; the caller must keep at + 1 inside the span.
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::optional<AscentDescent> vdmx_step(FT_Face face, std::uint32_t size_px) {
  FT_ULong length = 0;
  // The first call has no buffer and only asks FreeType for the table's length; a missing or empty
  // table ends the VDMX step.
  if (FT_Load_Sfnt_Table(face, TTAG_VDMX, 0, nullptr, &length) != 0 || length == 0) return std::nullopt;
  std::vector<std::uint8_t> table(length, 0);
  if (FT_Load_Sfnt_Table(face, TTAG_VDMX, 0, table.data(), &length) != 0) return std::nullopt;
  return vdmx_ascent_descent(table, size_px);
}

// The current size's ascender and descender, raised to the next whole pixel.
AscentDescent size_metrics_step(FT_Face face) {
  if (!face->size) glyph_thread_fatal("size set");
  const auto ascender = static_cast<std::uint32_t>(face->size->metrics.ascender);
  const auto descender = static_cast<std::uint32_t>(face->size->metrics.descender);
  // Both values are 26.6 fixed point and are rounded away from the baseline. Ascender 900 gives
  // (900 + 63) >> 6 = 15, and descender -200 gives (63 + 200) >> 6 = 4.
  return {static_cast<std::int32_t>(ascender + 63u) >> 6, static_cast<std::int32_t>(63u - descender) >> 6};
}

std::int32_t fallback_cell_width(std::uint32_t size_px) {
  // 0.6 of the size, halves up; computed wide so that huge sizes cannot wrap around.
  const std::int64_t width = (6 * static_cast<std::int64_t>(size_px) + 5) / 10;
  return static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int32_t round_saturating(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

std::optional<AscentDescent> vdmx_ascent_descent(std::span<const std::uint8_t> table, std::uint32_t size_px) {
  const std::size_t length = table.size();
  if (length < 6) return std::nullopt;
  const std::size_t ratios = read_u16(table, 4);
  std::optional<std::size_t> chosen;
  // Ratio records follow the six-byte header at four bytes each, and the loop stops at the ratio
  // count or the table's end, whichever comes first. A record matches when it is all zero or when
  // its x ratio lies within its y range.
  for (std::size_t i = 0; i < ratios && i < (length - 6) / 4; ++i) {
    const std::size_t at = 6 + 4 * i;
    const std::uint8_t x = table[at + 1], y_start = table[at + 2], y_end = table[at + 3];
    if ((x == 0 && y_start == 0 && y_end == 0) || (x >= 1 && y_start <= x && x <= y_end)) {
      chosen = i;
      break;
    }
  }
  if (!chosen) return std::nullopt;
  // The group offsets follow all ratio records at two bytes each, in the same order, so the chosen
  // record's index picks its offset.
  const std::size_t offset_at = 6 + 4 * ratios + 2 * *chosen;
  if (offset_at + 1 >= length) return std::nullopt;
  const std::size_t group = read_u16(table, offset_at);
  if (group + 2 > length) return std::nullopt;
  const std::size_t recs = read_u16(table, group);
  // Entries start four bytes into the group, after the record count and two further bytes. Each
  // entry is six bytes: a height, then yMax and yMin as signed 16-bit values.
  const std::size_t entries = std::min(recs, (length - group) / 6);
  for (std::size_t j = 0; j < entries; ++j) {
    const std::size_t at = group + 4 + 6 * j;
    // Heights are 16 bits, so a size of 65536 or more never matches an entry.
    if (size_px >= 65536 || read_u16(table, at) != size_px) continue;
    if (at + 6 > length) return std::nullopt;
    const auto y_max = static_cast<std::int16_t>(read_u16(table, at + 2));
    const auto y_min = static_cast<std::int16_t>(read_u16(table, at + 4));
    // A negative yMin such as -4 becomes descent 4.
    return AscentDescent{y_max, -static_cast<std::int32_t>(y_min)};
  }
  return std::nullopt;
}

AscentDescent os2_ascent_descent(std::uint16_t win_ascent, std::uint16_t win_descent,
                                 std::uint16_t units_per_em, std::uint32_t size_px) {
  // A units-per-em of 0 divides by 1. For example, win ascent 1900 and win descent 500 at 2048
  // units and 16 pixels give 14.84 and 3.91, rounded to 15 and 4.
  const double scale =
      static_cast<double>(size_px) / (units_per_em == 0 ? 1.0 : static_cast<double>(units_per_em));
  return {round_saturating(win_ascent * scale), round_saturating(win_descent * scale)};
}

Underline scalable_underline(std::int16_t underline_position, std::int16_t underline_thickness,
                             std::uint16_t units_per_em, std::uint32_t size_px) {
  // Single precision, with units per em read as a signed value, as the page has always seen it.
  const auto units = static_cast<std::int16_t>(units_per_em);
  const float scale = static_cast<float>(size_px) / static_cast<float>(units < 2 ? 1 : units);
  const float position = -static_cast<float>(underline_position) * scale;
  const float thickness = static_cast<float>(underline_thickness) * scale;
  // Position is negated so that a value below the baseline becomes positive. Position -150 and
  // thickness 100 at 2048 units and 16 pixels give 1.17 and 0.78, both rounded to 1, and neither
  // may fall below 1.
  return {std::max(1, round_saturating(position)), std::max(1, round_saturating(thickness))};
}

std::expected<FontMetrics, std::string> compute_metrics(const CachedFace& face, const FontSpec& spec) {
  FT_Face ft = face.face.get();
  FontMetrics metrics;
  metrics.family = face.family;
  metrics.monospace = face.monospace;
  metrics.raster = face.raster;
  metrics.synthetic_bold = face.synthetic_bold;
  if (face.raster) {
    metrics.ascent = static_cast<std::int32_t>(face.ascent);
    // The raster face's pixel height covers the whole cell, so descent is what lies below its
    // ascent; the external leading adds only to the line height.
    metrics.descent = static_cast<std::int32_t>(face.pixel_height - face.ascent);
    metrics.line_height = static_cast<std::int32_t>(face.pixel_height + face.external_leading);
  } else {
    if (FT_Error error = FT_Set_Pixel_Sizes(ft, 0, spec.size_px)) {
      return std::unexpected(std::string(freetype_error_text(error)));
    }
    std::optional<AscentDescent> vertical = vdmx_step(ft, spec.size_px);
    if (!vertical) {
      if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        vertical = os2_ascent_descent(os2->usWinAscent, os2->usWinDescent, ft->units_per_EM, spec.size_px);
      }
    }
    if (!vertical) vertical = size_metrics_step(ft);
    metrics.ascent = vertical->ascent;
    metrics.descent = vertical->descent;
    metrics.line_height = static_cast<std::int32_t>(static_cast<std::uint32_t>(vertical->ascent) +
                                                    static_cast<std::uint32_t>(vertical->descent));
  }

  // The "M" is rendered with the request's own antialias. An empty result, which only a raster
  // face lacking the character gives, falls back to 0.6 of the size.
  auto m = render_face_glyph(face, spec.size_px, spec.antialias, U'M');
  if (!m) return std::unexpected(std::move(m.error()));
  metrics.cell_width = *m ? (*m)->advance : fallback_cell_width(spec.size_px);

  if (face.raster) {
    // A descent of 3 gives 1, and a descent of 6 gives 3.
    metrics.underline_position = std::max(1, metrics.descent / 2);
    metrics.underline_thickness = 1;
  } else {
    const Underline underline =
        scalable_underline(ft->underline_position, ft->underline_thickness, ft->units_per_EM, spec.size_px);
    metrics.underline_position = underline.position;
    metrics.underline_thickness = underline.thickness;
  }
  return metrics;
}

} // namespace quorath
