/*
 * Finds Windows bitmap font files and groups their faces into families of strikes.
 * bitmap_font_folders lists the folders to walk, collect_bitmap_font_files gathers the files named
 * .fon or .fnt in each folder and up to three levels below it, and scan_bitmap_fonts opens every
 * face of every file, keeps the faces read_strike accepts and merges them through add_strike.
 * Families keep the name and the order of their first face found. A folder, file or face that
 * fails to list or open is passed over, and the scan goes on.
 */
#include "glyphs/bitmap_fonts.hpp"

#include <algorithm>
#include <system_error>

#include FT_WINFONTS_H

#include "glyphs/family_names.hpp"
#include "glyphs/freetype_library.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {

std::vector<std::filesystem::path> bitmap_font_folders(
    const std::optional<std::string>& home, const std::vector<std::filesystem::path>& extra_folders) {
  std::vector<std::filesystem::path> folders;
  // The user's folders come before the system's, and the extra folders come last, so a family
  // found under home is named as it is spelled there.
  if (home) {
    const std::filesystem::path base(*home);
    folders.push_back(base / "Library/Fonts");
    folders.push_back(base / ".local/share/fonts");
    folders.push_back(base / ".fonts");
  }
  folders.emplace_back("/Library/Fonts");
  folders.emplace_back("/usr/share/fonts");
  folders.emplace_back("/usr/local/share/fonts");
  folders.insert(folders.end(), extra_folders.begin(), extra_folders.end());
  return folders;
}

bool is_bitmap_font_name(const std::string& name) {
  const auto dot = name.rfind('.');
  // A dot at position 0 is a hidden name such as ".fon", not an extension.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension.size() != 3) return false;
  return family_names_equal(extension, "fon") || family_names_equal(extension, "fnt");
}

void collect_bitmap_font_files(const std::filesystem::path& folder, int depth,
                               std::vector<std::filesystem::path>& files) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  // The loop stops at the first error, including failure to open the folder, so a missing or
  // unreadable folder adds nothing.
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::filesystem::path path = folder / it->path().filename();
    std::error_code status_error;
    const auto status = std::filesystem::status(path, status_error);
    // status follows symbolic links, so a link to a folder is walked too. When status fails, the
    // entry is judged by its name alone.
    if (!status_error && std::filesystem::is_directory(status) && depth > 0) {
      collect_bitmap_font_files(path, depth - 1, files);
      continue;
    }
    if (is_bitmap_font_name(path.filename().native())) files.push_back(path);
  }
}

namespace {

std::optional<BitmapStrike> read_strike(FT_Face face, const std::filesystem::path& path, FT_Long index) {
  // The family name becomes BitmapFamily::name, so a face without one, or with bytes that are not
  // UTF-8, is dropped.
  if (!face->family_name || !is_valid_utf8(face->family_name)) return std::nullopt;
  FT_WinFNT_HeaderRec header{};
  if (FT_Get_WinFNT_Header(face, &header) != 0) return std::nullopt;
  if (header.charset != 0 && header.charset != 255) return std::nullopt;
  BitmapStrike strike;
  strike.path = path;
  strike.face_index = static_cast<std::uint32_t>(index);
  strike.pixel_height = header.pixel_height;
  strike.nominal_point_size = header.nominal_point_size;
  strike.vertical_resolution = header.vertical_resolution;
  // A nonzero pixel_width in the header marks a fixed-width font; otherwise FreeType's fixed-width
  // flag decides.
  strike.monospace = header.pixel_width != 0 || FT_IS_FIXED_WIDTH(face);
  strike.charset = header.charset;
  return strike;
}

void add_strike(std::vector<BitmapFamily>& families, const std::string& family_name, BitmapStrike strike) {
  // Families are matched by family_names_equal, so names that compare equal there share the
  // spelling of the first one found.
  const auto family = std::ranges::find_if(
      families, [&](const BitmapFamily& f) { return family_names_equal(f.name, family_name); });
  if (family == families.end()) {
    families.push_back(BitmapFamily{family_name, {std::move(strike)}});
    return;
  }
  // The first strike with a given pixel height and resolution wins, even over one from another
  // file.
  const bool repeated = std::ranges::any_of(family->strikes, [&](const BitmapStrike& s) {
    return s.pixel_height == strike.pixel_height && s.vertical_resolution == strike.vertical_resolution;
  });
  if (!repeated) family->strikes.push_back(std::move(strike));
}

} // namespace

std::vector<BitmapFamily> scan_bitmap_fonts(FT_Library monochrome,
                                            const std::vector<std::filesystem::path>& folders) {
  std::vector<std::filesystem::path> files;
  for (const auto& folder : folders) collect_bitmap_font_files(folder, 3, files);

  std::vector<BitmapFamily> families;
  for (const auto& path : files) {
    auto first = FreetypeFace::open_file(monochrome, path, 0);
    if (!first) continue;
    // A reported face count of 0 still reads face 0, which opened successfully.
    const FT_Long count = std::max<FT_Long>((*first)->num_faces, 1);
    for (FT_Long index = 0; index < count; ++index) {
      std::optional<FreetypeFace> other;
      // Face 0 reuses the face opened to read the count. Each later index opens its own face, and
      // one that fails to open is skipped.
      if (index > 0) {
        auto opened = FreetypeFace::open_file(monochrome, path, index);
        if (!opened) continue;
        other.emplace(std::move(*opened));
      }
      const FT_Face face = index == 0 ? first->get() : other->get();
      if (auto strike = read_strike(face, path, index))
        add_strike(families, face->family_name, std::move(*strike));
    }
  }
  return families;
}

} // namespace quorath
