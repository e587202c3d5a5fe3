/*
 * Builds the glyph thread's engine from options and answers its three requests.
 * create_glyph_engine makes two FreeType libraries, fills the font database in a fixed order
 * (system folders, then the embedded font, then extra folders), scans bitmap fonts and parses the
 * built-in font. Metrics and rasterize requests for the built-in family are answered from that
 * font alone. Every other family goes through open_face, which fills face_cache, and then through
 * compute_metrics or rasterize_chars, always with the spec after the embedded-font rule.
 */
#include "glyphs/glyph_engine.hpp"

#include <cstdlib>

#include "glyphs/embedded_font.hpp"
#include "glyphs/family_names.hpp"
#include "glyphs/freetype_error.hpp"
#include "glyphs/metrics.hpp"
#include "glyphs/rasterize.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {
namespace {

// The embedded font is bitmap-style: smoothing would only blur it.
FontSpec with_embedded_rule(const FontSpec& spec) {
  // The spec is copied, so the caller's spec keeps its antialias. Only a family that
  // family_names_equal matches to the embedded name is changed.
  FontSpec copy = spec;
  if (family_names_equal(copy.family, embedded_family_name)) copy.antialias = Antialias::Off;
  return copy;
}

} // namespace

GlyphEngineOptions glyph_engine_options_from_environment(
    std::vector<std::filesystem::path> extra_font_folders) {
  GlyphEngineOptions options;
  options.extra_font_folders = std::move(extra_font_folders);
  // An unset HOME leaves home empty rather than holding an empty string.
  if (const char* home = std::getenv("HOME")) options.home = std::string(home);
  return options;
}

std::expected<GlyphEngine, std::string> create_glyph_engine(const GlyphEngineOptions& options) {
  auto monochrome = FreetypeLibrary::create(TrueTypeInterpreter::Version35, options.new_library);
  if (!monochrome) return std::unexpected(std::string(freetype_error_text(monochrome.error())));
  auto antialiasing = FreetypeLibrary::create(TrueTypeInterpreter::Default, options.new_library);
  if (!antialiasing) return std::unexpected(std::string(freetype_error_text(antialiasing.error())));

  auto database = SystemFontDatabase::create(GenericFamilies{}, options.new_library);
  if (!database) return std::unexpected(std::string(freetype_error_text(database.error())));
  // A given system_font_folders list replaces the machine's folders entirely. System faces load
  // before the embedded and extra fonts, and match_font_style keeps the earlier-loaded face when
  // ranks tie, so this order decides ties.
  for (const auto& folder : options.system_font_folders.value_or(system_font_folders(options.home))) {
    database->load_folder(folder);
  }
  if (options.load_embedded_font) {
    const auto bytes = embedded_font_bytes();
    // The bytes are copied into a shared buffer because the database keeps that buffer as the
    // records' source.
    database->load_font_data(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
  }
  for (const auto& folder : options.extra_font_folders) database->load_folder(folder);

  auto bitmap_families = scan_bitmap_fonts(
      monochrome->get(),
      options.bitmap_font_folders.value_or(bitmap_font_folders(options.home, options.extra_font_folders)));
  BuiltinFont builtin = parse_builtin_font(builtin_font_text());
  return GlyphEngine{
      .monochrome = std::move(*monochrome),
      .antialiasing = std::move(*antialiasing),
      .database = std::move(*database),
      .bitmap_families = std::move(bitmap_families),
      .builtin = std::move(builtin),
      .face_cache = {},
  };
}

std::vector<FontFamily> serve_families(const GlyphEngine& engine) {
  return list_families(engine);
}

std::expected<FontMetrics, std::string> serve_metrics(GlyphEngine& engine, const FontSpec& spec) {
  if (is_builtin_family(spec.family)) return builtin_metrics(engine.builtin, spec);
  // The served spec, not the request, reaches open_face and compute_metrics, so the embedded
  // family is opened and measured in monochrome.
  const FontSpec served = with_embedded_rule(spec);
  auto face = open_face(engine, served);
  if (!face) return std::unexpected(std::move(face.error()));
  return compute_metrics(**face, served);
}

std::expected<std::vector<GlyphBitmap>, std::string> serve_rasterize(GlyphEngine& engine,
                                                                     const FontSpec& spec,
                                                                     std::string_view chars) {
  if (is_builtin_family(spec.family)) {
    std::vector<GlyphBitmap> glyphs;
    for (char32_t cp : utf8_code_points(chars))
      glyphs.push_back(render_builtin_glyph(engine.builtin, cp, spec.size_px));
    return glyphs;
  }
  const FontSpec served = with_embedded_rule(spec);
  auto face = open_face(engine, served);
  if (!face) return std::unexpected(std::move(face.error()));
  return rasterize_chars(**face, served, chars);
}

} // namespace quorath
