#pragma once

// Everything the glyph thread owns, and the work of its three requests. No object here may be
// touched by another thread.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyphs/bitmap_fonts.hpp"
#include "glyphs/builtin/builtin_font.hpp"
#include "glyphs/face_cache.hpp"
#include "glyphs/freetype_library.hpp"
#include "glyphs/glyph_types.hpp"
#include "glyphs/system_font_database.hpp"

namespace quorath {

struct GlyphEngineOptions {
  std::vector<std::filesystem::path> extra_font_folders;
  // The value of HOME, which decides the user's font folders; unset when HOME is.
  std::optional<std::string> home;
  NewLibraryFunction new_library = FT_New_Library;
  // Tests replace the machine's folders to see only their own fixtures.
  std::optional<std::vector<std::filesystem::path>> system_font_folders;
  std::optional<std::vector<std::filesystem::path>> bitmap_font_folders;
  bool load_embedded_font = true;
};

// The options of a real start: HOME as the environment has it.
GlyphEngineOptions glyph_engine_options_from_environment(
    std::vector<std::filesystem::path> extra_font_folders);

struct GlyphEngine {
  FreetypeLibrary monochrome; // TrueType interpreter 35, for monochrome output
  FreetypeLibrary antialiasing;
  SystemFontDatabase database;
  std::vector<BitmapFamily> bitmap_families;
  BuiltinFont builtin;
  std::map<FaceKey, SharedFace> face_cache;
};

// Builds the engine in the start-up order: the two libraries, the font database with the
// system, embedded and extra fonts, the bitmap-font scan, the built-in font. A library that
// cannot be created answers the FreeType error's text.
[[nodiscard]] std::expected<GlyphEngine, std::string> create_glyph_engine(const GlyphEngineOptions& options);

// The family that is served from the embedded TrueType font, always in monochrome.
inline constexpr std::string_view embedded_family_name = "Fixedsys Excelsior 3.01";

// The three requests.
[[nodiscard]] std::vector<FontFamily> serve_families(const GlyphEngine& engine);
[[nodiscard]] std::expected<FontMetrics, std::string> serve_metrics(GlyphEngine& engine,
                                                                    const FontSpec& spec);
[[nodiscard]] std::expected<std::vector<GlyphBitmap>, std::string> serve_rasterize(GlyphEngine& engine,
                                                                                   const FontSpec& spec,
                                                                                   std::string_view chars);

// Resolves a request that is not the built-in family to a face, opening and caching it on a miss.
[[nodiscard]] std::expected<SharedFace, std::string> open_face(GlyphEngine& engine, const FontSpec& spec);

// The family list, sorted by lower-cased name.
[[nodiscard]] std::vector<FontFamily> list_families(const GlyphEngine& engine);
void sort_family_list(std::vector<FontFamily>& families);

} // namespace quorath
