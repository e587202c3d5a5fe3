/*
 * Opens the face for a font request and caches it. open_face first looks for a bitmap family whose
 * name matches with ASCII capitals folded. If one matches, it opens the strike nearest the pixel
 * size as a raster face; otherwise it queries the font database through a chain of fallbacks. Each
 * opened face is stored under its FaceKey and shared, so later requests with an equal key reuse
 * it. A failed open is not cached and is tried again on the next request.
 */
#include "glyphs/face_cache.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include FT_WINFONTS_H

#include "glyphs/family_names.hpp"
#include "glyphs/freetype_error.hpp"
#include "glyphs/glyph_engine.hpp"

namespace quorath {
namespace {

// The nearest pixel height wins; on a tie a 96 dpi strike beats another resolution, otherwise
// the earlier strike stays.
const BitmapStrike& choose_strike(const BitmapFamily& family, std::uint32_t size_px) {
  // An empty strike list throws GlyphThreadFatal, which ends the glyph thread.
  if (family.strikes.empty()) glyph_thread_fatal("family has strikes");
  const auto distance = [&](const BitmapStrike& s) {
    return s.pixel_height > size_px ? s.pixel_height - size_px : size_px - s.pixel_height;
  };
  const BitmapStrike* best = &family.strikes.front();
  for (const auto& strike : family.strikes) {
    const auto d = distance(strike), best_d = distance(*best);
    // Example: for 13 px, a 12 px strike at 120 dpi and then a 14 px strike at 96 dpi are both 1
    // away, so the 14 px strike wins; between two 96 dpi ties the first stays.
    if (d < best_d || (d == best_d && best->vertical_resolution != 96 && strike.vertical_resolution == 96)) {
      best = &strike;
    }
  }
  return *best;
}

std::expected<CachedFace, std::string> open_bitmap_strike(const GlyphEngine& engine,
                                                          const BitmapFamily& family, const FontSpec& spec) {
  const BitmapStrike& strike = choose_strike(family, spec.size_px);
  auto face =
      FreetypeFace::open_file(engine.monochrome.get(), strike.path, static_cast<FT_Long>(strike.face_index));
  if (!face) return std::unexpected(face.error());
  // Bitmap strikes are opened with the monochrome library, and the first charmap, if any, is made
  // current.
  if ((*face)->num_charmaps > 0) FT_Set_Charmap(face->get(), (*face)->charmaps[0]);
  FT_WinFNT_HeaderRec header{};
  // A face counts as raster only with a Windows FNT header; its metrics come from that header,
  // while charset and monospace come from the strike record.
  if (FT_Get_WinFNT_Header(face->get(), &header) != 0)
    return std::unexpected(std::string("not a raster font"));
  return CachedFace{
      .family = family.name,
      .raster = true,
      .charset = strike.charset,
      .external_leading = header.external_leading,
      .ascent = header.ascent,
      .pixel_height = header.pixel_height,
      .face = std::move(*face),
      .monospace = strike.monospace,
      .synthetic_bold = spec.bold,
  };
}

constexpr std::array<std::string_view, 6> fallback_families{
    "Courier New", "Liberation Mono", "Cousine", "DejaVu Sans Mono", "Menlo", "Consolas",
};

std::expected<CachedFace, std::string> open_database_face(const GlyphEngine& engine, const FontSpec& spec) {
  const std::uint16_t weight = spec.bold ? 700 : 400;
  const FontStyle style = spec.italic ? FontStyle::Italic : FontStyle::Normal;
  std::optional<FaceId> found;
  std::string family_used;
  // Tries the requested family first (i == 0), then each fallback in order, stopping at the first
  // hit.
  for (std::size_t i = 0; i <= fallback_families.size() && !found; ++i) {
    std::string name(i == 0 ? std::string_view(spec.family) : fallback_families[i - 1]);
    found = engine.database.query(FontQuery{name, weight, stretch_normal, style});
    if (found) family_used = std::move(name);
  }
  if (!found) {
    // As a last resort any generic monospace face at normal weight and style is taken, and its
    // first family name is reported as the one used.
    found = engine.database.query(FontQuery{GenericMonospace{}, 400, stretch_normal, FontStyle::Normal});
    if (!found) return std::unexpected(std::string("no usable font installed"));
    const SystemFontFace* generic = engine.database.face(*found);
    if (generic && !generic->families.empty()) family_used = generic->families.front();
  }
  const SystemFontFace* record = engine.database.face(*found);
  if (!record) return std::unexpected(std::string("font vanished"));

  const FT_Library library =
      spec.antialias == Antialias::Off ? engine.monochrome.get() : engine.antialiasing.get();
  // Starts as an error so that both branches can assign to it; a memory-backed record gives the
  // face its own byte vector to read in place.
  std::expected<FreetypeFace, std::string> face = std::unexpected(std::string());
  if (const auto* bytes = std::get_if<FontBytes>(&record->source)) {
    face = FreetypeFace::open_memory(library, std::vector<std::uint8_t>(**bytes), record->index);
  } else {
    face = FreetypeFace::open_file(library, std::get<std::filesystem::path>(record->source), record->index);
  }
  if (!face) return std::unexpected(face.error());
  // Bold is synthesized only when the matched face is lighter than weight 600; the raster fields
  // keep their zero defaults.
  return CachedFace{
      .family = std::move(family_used),
      .face = std::move(*face),
      .monospace = record->monospaced || record->held_in_memory(),
      .synthetic_bold = spec.bold && record->weight < 600,
  };
}

} // namespace

std::expected<SharedFace, std::string> open_face(GlyphEngine& engine, const FontSpec& spec) {
  const auto family = std::ranges::find_if(
      engine.bitmap_families, [&](const BitmapFamily& f) { return family_names_equal(f.name, spec.family); });
  const bool bitmap = family != engine.bitmap_families.end();
  // The size joins the key only for bitmap families, so every size of a scalable face shares one
  // opened face; the family is kept as sent, so names that differ in case get separate entries.
  FaceKey key{spec.family, bitmap ? spec.size_px : 0, spec.bold, spec.italic,
              spec.antialias == Antialias::Off};
  if (const auto cached = engine.face_cache.find(key); cached != engine.face_cache.end())
    return cached->second;

  auto opened = bitmap ? open_bitmap_strike(engine, *family, spec) : open_database_face(engine, spec);
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto shared = std::make_shared<CachedFace>(std::move(*opened));
  engine.face_cache.emplace(std::move(key), shared);
  return shared;
}

} // namespace quorath
