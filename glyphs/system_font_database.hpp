#pragma once

// A small database of the TrueType and OpenType faces on the system, queried the way CSS
// matches fonts: by family name, then the nearest stretch, style and weight.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "glyphs/freetype_library.hpp"

namespace quorath {

enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

// CSS stretch as the OS/2 width class: 1 ultra-condensed, 5 normal, 9 ultra-expanded.
using FontStretch = std::uint16_t;
inline constexpr FontStretch stretch_normal = 5;

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using FaceId = std::uint32_t;

struct SystemFontFace {
  FaceId id = 0;
  std::vector<std::string> families; // the first is the primary name
  std::uint16_t weight = 400;
  FontStretch stretch = stretch_normal;
  FontStyle style = FontStyle::Normal;
  bool monospaced = false;
  std::variant<std::filesystem::path, FontBytes> source;
  std::uint32_t index = 0; // face index within the source

  bool held_in_memory() const { return std::holds_alternative<FontBytes>(source); }
};

struct GenericFamilies {
  std::string serif = "Times New Roman";
  std::string sans_serif = "Arial";
  std::string cursive = "Comic Sans MS";
  std::string fantasy = "Papyrus";
  std::string monospace = "Courier New";
};

struct GenericMonospace {};

struct FontQuery {
  std::variant<std::string, GenericMonospace> family;
  std::uint16_t weight = 400;
  FontStretch stretch = stretch_normal;
  FontStyle style = FontStyle::Normal;
};

class SystemFontDatabase {
 public:
  // The database reads faces with a FreeType library of its own.
  [[nodiscard]] static std::expected<SystemFontDatabase, FT_Error> create(
      GenericFamilies generic, NewLibraryFunction new_library = FT_New_Library);

  // Every face of every ttf, ttc, otf and otc file (any letter case) under the folder,
  // recursively; what cannot be listed, read or parsed adds nothing.
  void load_folder(const std::filesystem::path& folder);
  // Every face in the bytes; the faces keep referring to them.
  void load_font_data(FontBytes bytes);

  std::span<const SystemFontFace> faces() const { return m_faces; }
  const SystemFontFace* face(FaceId id) const;
  [[nodiscard]] std::optional<FaceId> query(const FontQuery& query) const;

  const GenericFamilies& generic_families() const { return m_generic; }

 private:
  SystemFontDatabase(FreetypeLibrary library, GenericFamilies generic)
      : m_library(std::move(library)), m_generic(std::move(generic)) {}
  void load_file(const std::filesystem::path& path);
  void add_faces(FT_Face first, const std::variant<std::filesystem::path, FontBytes>& source);

  FreetypeLibrary m_library;
  GenericFamilies m_generic;
  std::vector<SystemFontFace> m_faces;
  FaceId m_next_id = 1;
};

// The platform's own font folders, in loading order; home is the value of HOME when it is set.
std::vector<std::filesystem::path> system_font_folders(const std::optional<std::string>& home);

// Chooses among faces of one family by the CSS font-matching rules: the nearest stretch, then
// style, then weight. Answers the index into candidates, or none when it is empty.
std::optional<std::size_t> match_font_style(std::span<const SystemFontFace* const> candidates,
                                            const FontQuery& query);

} // namespace quorath
