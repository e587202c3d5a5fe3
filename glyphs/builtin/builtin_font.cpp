/*
 * Serves the builtin font. For a requested pixel size it picks one of the font's sizes and an
 * integer scale from 1 to 8, and derives metrics and glyph coverage by multiplying every length by
 * that scale. builtin_metrics and render_builtin_glyph both choose through choose_builtin_size, so
 * they agree for the same size_px. A code point without rows is drawn as '?', or left blank when
 * '?' has none.
 */
#include <algorithm>
#include <cstdlib>

#include "glyphs/builtin/builtin_font.hpp"

namespace quorath {

namespace {

constexpr std::uint32_t max_scale = 8;

// ASCII-only case folding keeps family matching independent of the locale.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The records hold signed 32-bit lengths; the factors are small for any real font, and a
// product that does not fit wraps rather than being undefined.
std::int32_t scaled(std::uint32_t scale, std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(scale) * value);
}

const std::vector<std::uint16_t>* rows_to_draw(const BuiltinSize& size, char32_t code_point) {
  if (const auto own = size.glyphs.find(code_point); own != size.glyphs.end()) return &own->second;
  if (const auto question = size.glyphs.find(U'?'); question != size.glyphs.end()) return &question->second;
  return nullptr;
}

} // namespace

bool is_builtin_family(std::string_view family) {
  // The lengths are compared first, so the comparison runs only over equal lengths.
  return family.size() == builtin_family_name.size() &&
         std::ranges::equal(family, builtin_family_name,
                            [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

BuiltinSizeChoice choose_builtin_size(const BuiltinFont& font, std::uint32_t size_px) {
  // The search below needs a size to start from; a font without any is a defect, not an empty
  // result.
  if (font.sizes.empty()) throw BuiltinFontDefect("font has sizes");
  const BuiltinSize* best = nullptr;
  std::uint32_t best_scale = 0;
  std::int64_t best_distance = 0;
  for (const auto& size : font.sizes) {
    for (std::uint32_t scale = 1; scale <= max_scale; ++scale) {
      // 64 bits hold any 32-bit height times 8, so the distance cannot overflow.
      const std::int64_t distance =
          std::llabs(static_cast<std::int64_t>(size.height) * scale - static_cast<std::int64_t>(size_px));
      // On equal distance the smaller scale wins, and on equal distance and scale the earlier size
      // wins. Example: heights 8 then 12, size_px 24: 8 at scale 3 gives distance 0, then 12 at
      // scale 2 also gives 0 with a smaller scale and replaces it.
      if (best == nullptr || distance < best_distance || (distance == best_distance && scale < best_scale)) {
        best = &size;
        best_scale = scale;
        best_distance = distance;
      }
    }
  }
  return {*best, best_scale};
}

FontMetrics builtin_metrics(const BuiltinFont& font, const FontSpec& spec) {
  const auto [size, k] = choose_builtin_size(font, spec.size_px);
  const std::int64_t descent = static_cast<std::int64_t>(size.height) - size.ascent;
  // The underline sits half the unscaled descent below the baseline, at least 1, and is then
  // scaled. Example: descent 3 gives 1, and with k 2 it becomes 2.
  return FontMetrics{
      .family = std::string(builtin_family_name),
      .ascent = scaled(k, size.ascent),
      .descent = scaled(k, descent),
      .line_height = scaled(k, size.height),
      .cell_width = scaled(k, size.width),
      .monospace = true,
      .raster = true,
      .synthetic_bold = spec.bold,
      .underline_position = scaled(k, std::max<std::int64_t>(1, descent / 2)),
      .underline_thickness = scaled(k, 1),
  };
}

GlyphBitmap render_builtin_glyph(const BuiltinFont& font, char32_t code_point, std::uint32_t size_px) {
  const auto [size, k] = choose_builtin_size(font, size_px);
  const std::size_t width = std::size_t{k} * size.width;
  const std::size_t height = std::size_t{k} * size.height;
  GlyphBitmap glyph{
      .ch = static_cast<std::uint32_t>(code_point),
      .width = static_cast<std::uint32_t>(width),
      .height = static_cast<std::uint32_t>(height),
      .left = 0,
      .top = scaled(k, size.ascent),
      .advance = scaled(k, size.width),
      .channels = 1,
      .coverage = std::vector<std::uint8_t>(width * height, 0),
  };
  const auto* rows = rows_to_draw(size, code_point);
  if (rows == nullptr) return glyph;
  // Rows beyond those stored stay blank.
  for (std::size_t y = 0; y < size.height && y < rows->size(); ++y) {
    const std::uint16_t bits = (*rows)[y];
    for (std::size_t x = 0; x < size.width; ++x) {
      // The leftmost pixel is the highest used bit. Example: width 8, x 0 reads bit 7.
      if (((bits >> (size.width - 1 - x)) & 1u) == 0) continue;
      // Each set source pixel becomes a k x k block of full coverage.
      for (std::size_t dy = 0; dy < k; ++dy) {
        // Source pixel (x, y) fills output rows k*y to k*y+k-1 and columns k*x to k*x+k-1.
        // Example: with k 2, pixel (1, 0) fills rows 0 and 1, columns 2 and 3.
        auto* row = glyph.coverage.data() + (k * y + dy) * width + k * x;
        std::fill_n(row, k, std::uint8_t{255});
      }
    }
  }
  return glyph;
}

FontFamily builtin_family_entry() {
  // The listed sizes are fixed here and are not read from any BuiltinFont.
  return FontFamily{.name = std::string(builtin_family_name),
                    .monospace = true,
                    .sizes = std::vector<std::uint32_t>{10, 12, 15}};
}

} // namespace quorath
