#pragma once

// The records that travel between the page's glyph commands and the glyph thread. They hold
// plain values only, so they may cross threads; no font object ever does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorath {

// How glyphs are rendered: monochrome, grey anti-aliasing, or red/green/blue subpixel coverage.
enum class Antialias : std::uint8_t {
  Off,
  Gray,
  Lcd,
};

// A font request from the page.
struct FontSpec {
  std::string family;
  std::uint32_t size_px = 0; // em size, strike height or cell height looked for, in pixels
  bool bold = false;
  bool italic = false;
  Antialias antialias = Antialias::Off;

  bool operator==(const FontSpec&) const = default;
};

// Cell metrics of the font actually used, in whole pixels; ascent is above the baseline,
// descent and the underline position below it.
struct FontMetrics {
  std::string family;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t line_height = 0;
  std::int32_t cell_width = 0;
  bool monospace = false;
  bool raster = false;
  bool synthetic_bold = false;
  std::int32_t underline_position = 0;
  std::int32_t underline_thickness = 0;

  bool operator==(const FontMetrics&) const = default;
};

// One rendered character. coverage holds height rows from the top, each width * channels
// bytes, back to back.
struct GlyphBitmap {
  std::uint32_t ch = 0; // the code point asked for, even when a substitute was drawn
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t left = 0; // pen position to the bitmap's left edge
  std::int32_t top = 0;  // baseline up to the bitmap's top row
  std::int32_t advance = 0;
  std::uint8_t channels = 1; // 1: one coverage byte per pixel; 3: red, green, blue
  std::vector<std::uint8_t> coverage;

  bool operator==(const GlyphBitmap&) const = default;
};

// One entry of the family list the page may offer.
struct FontFamily {
  std::string name;
  bool monospace = false;
  std::optional<std::vector<std::uint32_t>> sizes; // point sizes the family is meant for

  bool operator==(const FontFamily&) const = default;
};

} // namespace quorath
