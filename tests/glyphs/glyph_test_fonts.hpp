#pragma once

// Where the glyph tests find their fonts, and an engine that sees only those fonts.

#include <filesystem>
#include <vector>

#include "glyphs/glyph_engine.hpp"

namespace quorath::test {

inline const std::filesystem::path fixture_folder = QUORATH_GLYPH_TEST_DATA;
inline const std::filesystem::path wine_fonts = "/usr/share/wine/fonts";
inline const std::filesystem::path dejavu_fonts = "/usr/share/fonts/truetype/dejavu";
inline const std::filesystem::path liberation_fonts = "/usr/share/fonts/truetype/liberation";

// An engine whose sources are the given folders only (plus the embedded font when asked).
inline GlyphEngine make_test_engine(std::vector<std::filesystem::path> scalable,
                                    std::vector<std::filesystem::path> bitmap, bool embedded = true) {
  GlyphEngineOptions options;
  options.system_font_folders = std::move(scalable);
  options.bitmap_font_folders = std::move(bitmap);
  options.load_embedded_font = embedded;
  auto engine = create_glyph_engine(options);
  if (!engine) throw std::runtime_error(engine.error());
  return std::move(*engine);
}

inline FontSpec spec(std::string family, std::uint32_t size_px, Antialias antialias = Antialias::Off,
                     bool bold = false, bool italic = false) {
  return FontSpec{std::move(family), size_px, bold, italic, antialias};
}

} // namespace quorath::test
