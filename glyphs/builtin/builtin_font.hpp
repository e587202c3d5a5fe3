#pragma once

// The built-in bitmap font "Quorath Mono": a monospaced font carried in the program as text, in
// three designed sizes; any other pixel size is one of them scaled by a whole factor from 1 to
// 8. Everything here runs on the glyph thread only.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "glyphs/glyph_types.hpp"

namespace quorath {

inline constexpr std::string_view builtin_family_name = "Quorath Mono";

// One designed size. A glyph is height rows, the top row first; in a row the leftmost column is
// the highest of the width low bits, and the bits from width upwards are 0.
struct BuiltinSize {
  std::map<char32_t, std::vector<std::uint16_t>> glyphs;
  std::uint32_t width = 0;  // cell width in pixels, at most 16
  std::uint32_t height = 0; // cell height in pixels
  std::uint32_t ascent = 0; // pixels from the top of the cell to the baseline

  bool operator==(const BuiltinSize&) const = default;
};

// The parsed font: its sizes in the order of their headers in the text.
struct BuiltinFont {
  std::vector<BuiltinSize> sizes;

  bool operator==(const BuiltinFont&) const = default;
};

// The font text is the program's own data, so a text that breaks its rules is a defect of the
// program, not bad input. It is thrown out of the glyph thread's work; the thread reports it and
// ends, and the glyph commands then answer as for an ended thread.
class BuiltinFontDefect : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The font text compiled into the program (UTF-8, carriage return and line feed line ends).
std::string_view builtin_font_text();

// Parses a font text. Throws BuiltinFontDefect on a malformed size header ("size header") or a
// block before the first size header ("size header before glyphs").
[[nodiscard]] BuiltinFont parse_builtin_font(std::string_view text);

// True when the family name is "Quorath Mono" in any mix of capitals, with nothing around it.
[[nodiscard]] bool is_builtin_family(std::string_view family);

// The designed size and the whole scale factor that come nearest to a pixel height.
struct BuiltinSizeChoice {
  const BuiltinSize& size;
  std::uint32_t scale; // 1 to 8
};

// Chooses the size and scale for size_px: the smallest |height * scale - size_px|, then the
// smaller scale, then the earlier size. Throws BuiltinFontDefect ("font has sizes") when the
// font has no size at all.
[[nodiscard]] BuiltinSizeChoice choose_builtin_size(const BuiltinFont& font, std::uint32_t size_px);

// The cell metrics of the size chosen for spec.size_px; only spec.bold matters besides the size.
[[nodiscard]] FontMetrics builtin_metrics(const BuiltinFont& font, const FontSpec& spec);

// One character drawn at the size chosen for size_px, always one channel of 0 and 255. A
// character the font lacks is drawn as "?" (or blank when "?" is missing too) and keeps its own
// code point in ch.
[[nodiscard]] GlyphBitmap render_builtin_glyph(const BuiltinFont& font, char32_t code_point,
                                               std::uint32_t size_px);

// The family's entry in the family list; it replaces any other family of the same lower-cased
// name.
[[nodiscard]] FontFamily builtin_family_entry();

} // namespace quorath
