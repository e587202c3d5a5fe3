#pragma once

// Cell metrics of a FreeType face.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "glyphs/face_cache.hpp"
#include "glyphs/glyph_types.hpp"

namespace quorath {

struct AscentDescent {
  std::int32_t ascent = 0;
  std::int32_t descent = 0;

  bool operator==(const AscentDescent&) const = default;
};

// The metrics of a font request served by an opened face; a FreeType error answers its text.
[[nodiscard]] std::expected<FontMetrics, std::string> compute_metrics(const CachedFace& face,
                                                                      const FontSpec& spec);

// Ascent and descent for a pixel height from the bytes of a VDMX table, or none when the table
// is short, damaged or has no entry for the 1:1 aspect ratio and that height.
[[nodiscard]] std::optional<AscentDescent> vdmx_ascent_descent(std::span<const std::uint8_t> table,
                                                               std::uint32_t size_px);

// Ascent and descent from the OS/2 table's Windows ascent and descent in font units.
[[nodiscard]] AscentDescent os2_ascent_descent(std::uint16_t win_ascent, std::uint16_t win_descent,
                                               std::uint16_t units_per_em, std::uint32_t size_px);

// The underline of a scalable face, in pixels below the baseline and thick, each at least 1.
struct Underline {
  std::int32_t position = 0;
  std::int32_t thickness = 0;

  bool operator==(const Underline&) const = default;
};
[[nodiscard]] Underline scalable_underline(std::int16_t underline_position, std::int16_t underline_thickness,
                                           std::uint16_t units_per_em, std::uint32_t size_px);

// A float taken to the nearest integer, halves away from zero, saturated; NaN gives 0.
std::int32_t round_saturating(double value);

} // namespace quorath
