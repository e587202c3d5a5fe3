/*
 * Indexes font files into records of family names, weight, stretch, style, monospacing and source,
 * and picks a record for a family-and-style query. Folders are walked recursively and their font
 * files loaded in sorted path order. Each face of a file or memory buffer is opened with the
 * database's own FreeType library, read and closed again, so only the source and face index are
 * kept. A query collects the records naming the family and lets match_font_style narrow them by
 * stretch, then style, then weight.
 */
#include "glyphs/system_font_database.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include "glyphs/utf8.hpp"

namespace quorath {
namespace {

constexpr FT_UShort name_id_family = 1;
constexpr FT_UShort name_id_typographic_family = 16;

bool has_font_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Only ASCII letters are lowered, so ".TTF" and ".Otf" both match.
  std::ranges::transform(extension, extension.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return extension == ".ttf" || extension == ".ttc" || extension == ".otf" || extension == ".otc";
}

// A name record's text as UTF-8, or none for an encoding we do not read.
std::optional<std::string> decode_name(const FT_SfntName& name) {
  std::string out;
  if (name.platform_id == TT_PLATFORM_APPLE_UNICODE || name.platform_id == TT_PLATFORM_MICROSOFT) {
    // These platforms store UTF-16 big-endian, so an odd byte length cannot be decoded.
    if (name.string_len % 2 != 0) return std::nullopt;
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      char32_t unit = static_cast<char32_t>((name.string[i] << 8) | name.string[i + 1]);
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < name.string_len) {
        const char32_t low = static_cast<char32_t>((name.string[i + 2] << 8) | name.string[i + 3]);
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        // A surrogate pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else if (unit >= 0xD800 && unit <= 0xDFFF) {
        // A low surrogate without a high one, or a high one in the last unit, rejects the whole
        // name.
        return std::nullopt;
      }
      append_utf8(out, unit);
    }
    return out;
  }
  if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
    for (FT_UInt i = 0; i < name.string_len; ++i) {
      if (name.string[i] >= 0x80) return std::nullopt; // only the ASCII part of Mac Roman
      out.push_back(static_cast<char>(name.string[i]));
    }
    return out;
  }
  return std::nullopt;
}

bool is_english_us(const FT_SfntName& name) {
  return (name.platform_id == TT_PLATFORM_MICROSOFT &&
          name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) ||
         (name.platform_id == TT_PLATFORM_MACINTOSH && name.language_id == TT_MAC_LANGID_ENGLISH);
}

// The family names of one name ID, the US English one first, without repeats.
std::vector<std::string> collect_family_names(FT_Face face, FT_UShort name_id) {
  std::vector<std::string> english;
  std::vector<std::string> others;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != name_id) continue;
    auto text = decode_name(name);
    if (!text || text->empty()) continue;
    (is_english_us(name) ? english : others).push_back(std::move(*text));
  }
  std::vector<std::string> names;
  for (auto* list : {&english, &others}) {
    for (auto& text : *list) {
      // English names come first, and a later repeat of a name already taken is dropped.
      if (std::ranges::find(names, text) == names.end()) names.push_back(std::move(text));
    }
  }
  return names;
}

std::vector<std::string> family_names_of(FT_Face face) {
  // The typographic family (name ID 16) wins over the plain family (name ID 1). FreeType's own
  // family name is used only when neither decodes to any name, and only if it is valid UTF-8. A
  // face can end with no names, and then no family query finds it.
  auto names = collect_family_names(face, name_id_typographic_family);
  if (names.empty()) names = collect_family_names(face, name_id_family);
  if (names.empty() && face->family_name && is_valid_utf8(face->family_name))
    names.emplace_back(face->family_name);
  return names;
}

} // namespace

std::expected<SystemFontDatabase, FT_Error> SystemFontDatabase::create(GenericFamilies generic,
                                                                       NewLibraryFunction new_library) {
  // The database opens faces with a FreeType library of its own, separate from the engine's two.
  auto library = FreetypeLibrary::create(TrueTypeInterpreter::Default, new_library);
  if (!library) return std::unexpected(library.error());
  return SystemFontDatabase(std::move(*library), std::move(generic));
}

void SystemFontDatabase::load_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  std::filesystem::recursive_directory_iterator it(
      folder,
      std::filesystem::directory_options::follow_directory_symlink |
          std::filesystem::directory_options::skip_permission_denied,
      error);
  // The first error, whether from opening the folder or from advancing, quietly ends the walk with
  // what was found so far. A missing folder loads nothing.
  for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    // Symlinked files count, since is_regular_file follows links; a status error counts as not a
    // file.
    if (it->is_regular_file(status_error) && has_font_extension(it->path())) files.push_back(it->path());
  }
  // Directory order differs between file systems; sorted paths keep the faces' order stable.
  std::ranges::sort(files);
  for (const auto& file : files) load_file(file);
}

void SystemFontDatabase::load_file(const std::filesystem::path& path) {
  // Paths that path_is_freetype_safe rejects, and files FreeType cannot open, are skipped without
  // a record or an error.
  if (!path_is_freetype_safe(path.native())) return;
  FT_Face face = nullptr;
  if (FT_New_Face(m_library.get(), path.c_str(), 0, &face) != 0) return;
  add_faces(face, path);
}

void SystemFontDatabase::load_font_data(FontBytes bytes) {
  // A null buffer is ignored. The shared pointer becomes each record's source, which keeps the
  // bytes alive while FreeType reads them.
  if (!bytes) return;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(m_library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face) !=
      0) {
    return;
  }
  add_faces(face, bytes);
}

// Reads every face of one opened source; first is the face at index 0 and is released here.
void SystemFontDatabase::add_faces(FT_Face first,
                                   const std::variant<std::filesystem::path, FontBytes>& source) {
  // num_faces is read from the first face; a value below 1 still reads that face once.
  const FT_Long count = std::max<FT_Long>(first->num_faces, 1);
  for (FT_Long index = 0; index < count; ++index) {
    // Face 0 reuses the already-opened first face. Later indices reopen the same file or buffer,
    // and one that fails to open is skipped while the rest are still read.
    FT_Face face = first;
    if (index > 0) {
      face = nullptr;
      FT_Error error = 0;
      if (const auto* path = std::get_if<std::filesystem::path>(&source)) {
        error = FT_New_Face(m_library.get(), path->c_str(), index, &face);
      } else {
        const auto& bytes = std::get<FontBytes>(source);
        error = FT_New_Memory_Face(m_library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), index,
                                   &face);
      }
      if (error != 0) continue;
    }
    SystemFontFace record;
    // Ids rise by one per record across all loads, so they follow load order; a skipped face takes
    // no id.
    record.id = m_next_id++;
    record.families = family_names_of(face);
    record.monospaced = FT_IS_FIXED_WIDTH(face);
    record.source = source;
    record.index = static_cast<std::uint32_t>(index);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
      // A weight class of 0 reads as 400, and a width class outside 1 to 9 reads as
      // stretch_normal.
      record.weight = os2->usWeightClass == 0 ? 400 : os2->usWeightClass;
      record.stretch =
          (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) ? os2->usWidthClass : stretch_normal;
      // Bit 0 of fsSelection makes the face Italic, or else bit 9 makes it Oblique; with neither
      // bit set, style keeps its default.
      if (os2->fsSelection & 0x0001u) {
        record.style = FontStyle::Italic;
      } else if (os2->fsSelection & 0x0200u) {
        record.style = FontStyle::Oblique;
      }
    } else {
      // Without a usable OS/2 table, FreeType's bold flag gives 700 (else 400) and its italic flag
      // gives Italic; stretch keeps its default.
      record.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
      if (face->style_flags & FT_STYLE_FLAG_ITALIC) record.style = FontStyle::Italic;
    }
    // Every index's face is closed here, including the first face that the caller opened.
    FT_Done_Face(face);
    m_faces.push_back(std::move(record));
  }
}

const SystemFontFace* SystemFontDatabase::face(FaceId id) const {
  const auto found = std::ranges::find(m_faces, id, &SystemFontFace::id);
  return found == m_faces.end() ? nullptr : &*found;
}

std::optional<FaceId> SystemFontDatabase::query(const FontQuery& query) const {
  // The generic monospace family reads as the configured family name. Names compare exactly, so a
  // difference in case does not match.
  const std::string& family = std::holds_alternative<GenericMonospace>(query.family)
                                  ? m_generic.monospace
                                  : std::get<std::string>(query.family);
  std::vector<const SystemFontFace*> candidates;
  for (const auto& face : m_faces) {
    if (std::ranges::find(face.families, family) != face.families.end()) candidates.push_back(&face);
  }
  const auto chosen = match_font_style(candidates, query);
  if (!chosen) return std::nullopt;
  return candidates[*chosen]->id;
}

std::optional<std::size_t> match_font_style(std::span<const SystemFontFace* const> candidates,
                                            const FontQuery& query) {
  if (candidates.empty()) return std::nullopt;
  std::vector<std::size_t> left(candidates.size());
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
  const auto keep = [&](auto predicate) {
    std::erase_if(left, [&](std::size_t i) { return !predicate(*candidates[i]); });
  };

  // Stretch: the wanted one, else the nearest narrower for normal or narrower wishes and the
  // nearest wider for wider wishes, else the nearest on the other side.
  const FontStretch wanted_stretch = query.stretch;
  const auto has_stretch = [&](FontStretch value) {
    return std::ranges::any_of(left, [&](std::size_t i) { return candidates[i]->stretch == value; });
  };
  // Because the candidates are non-empty, a stretch is always found on one side or the other, so
  // the 0 fallback is not reached.
  FontStretch chosen_stretch = 0;
  if (has_stretch(wanted_stretch)) {
    chosen_stretch = wanted_stretch;
  } else {
    std::optional<FontStretch> narrower, wider;
    for (std::size_t i : left) {
      const FontStretch s = candidates[i]->stretch;
      if (s < wanted_stretch && (!narrower || s > *narrower)) narrower = s;
      if (s > wanted_stretch && (!wider || s < *wider)) wider = s;
    }
    chosen_stretch = wanted_stretch <= stretch_normal ? narrower.value_or(wider.value_or(0))
                                                      : wider.value_or(narrower.value_or(0));
  }
  keep([&](const SystemFontFace& face) { return face.stretch == chosen_stretch; });

  // Style: italic falls back to oblique then normal; oblique to italic then normal; normal to
  // oblique then italic.
  std::array<FontStyle, 3> style_order{FontStyle::Normal, FontStyle::Oblique, FontStyle::Italic};
  if (query.style == FontStyle::Italic)
    style_order = {FontStyle::Italic, FontStyle::Oblique, FontStyle::Normal};
  if (query.style == FontStyle::Oblique)
    style_order = {FontStyle::Oblique, FontStyle::Italic, FontStyle::Normal};
  // The first style in the order that any remaining face has is kept, and faces of other styles
  // are dropped.
  for (FontStyle style : style_order) {
    if (std::ranges::any_of(left, [&](std::size_t i) { return candidates[i]->style == style; })) {
      keep([&](const SystemFontFace& face) { return face.style == style; });
      break;
    }
  }

  // Weight: 400 to 500 look upwards to 500 first, then downwards, then above 500; lighter wishes
  // look downwards first, heavier ones upwards first.
  const int wanted = query.weight;
  std::optional<std::size_t> best;
  const auto rank = [&](int weight) -> std::pair<int, int> {
    if (weight == wanted) return {0, 0};
    if (wanted >= 400 && wanted <= 500) {
      if (weight > wanted && weight <= 500) return {1, weight - wanted};
      if (weight < wanted) return {2, wanted - weight};
      return {3, weight - wanted};
    }
    if (wanted < 400) return weight < wanted ? std::pair{1, wanted - weight} : std::pair{2, weight - wanted};
    return weight > wanted ? std::pair{1, weight - wanted} : std::pair{2, wanted - weight};
  };
  for (std::size_t i : left) {
    // Ranks compare as pairs, band first and then distance, and only a strictly lower rank
    // replaces the best, so ties go to the earlier-loaded face. For example, wanted 450 among 300,
    // 400 and 600 ranks them {2,150}, {2,50} and {3,150}, so 400 wins. Wanted 700 among 600 and
    // 900 ranks them {2,100} and {1,200}, so 900 wins.
    if (!best || rank(candidates[i]->weight) < rank(candidates[*best]->weight)) best = i;
  }
  return best;
}

} // namespace quorath
