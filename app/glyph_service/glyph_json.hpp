#pragma once

// The compact JSON of the glyph answers, keys in the records' field order. Written by hand on the
// command's side, since the project's JSON value sorts keys.

#include <span>
#include <string>

#include "glyphs/glyph_types.hpp"

namespace quorath {

std::string font_metrics_json(const FontMetrics& metrics);
std::string glyph_bitmaps_json(std::span<const GlyphBitmap> glyphs);
std::string font_families_json(std::span<const FontFamily> families);

} // namespace quorath
