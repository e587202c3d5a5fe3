#pragma once

// Windows bitmap fonts (.fon and .fnt files), found once at the glyph thread's start and
// grouped into families of strikes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quorath {

struct BitmapStrike {
  std::filesystem::path path;
  std::uint32_t face_index = 0;
  std::uint32_t pixel_height = 0;
  std::uint32_t nominal_point_size = 0;
  std::uint32_t vertical_resolution = 0; // dots per inch
  bool monospace = false;
  std::uint8_t charset = 0; // 0 (ANSI) or 255 (OEM)

  bool operator==(const BitmapStrike&) const = default;
};

// A family named as its first face found has it; its strikes in the order found, never empty.
struct BitmapFamily {
  std::string name;
  std::vector<BitmapStrike> strikes;
};

// The folders the scan walks: the user's three under home (when HOME is set, whatever its
// bytes), the system's three, then the extra folders. Nothing tests whether they exist.
std::vector<std::filesystem::path> bitmap_font_folders(
    const std::optional<std::string>& home, const std::vector<std::filesystem::path>& extra_folders);

// Appends every .fon and .fnt file in the folder and up to depth levels of folders below it,
// in the order the platform lists them.
void collect_bitmap_font_files(const std::filesystem::path& folder, int depth,
                               std::vector<std::filesystem::path>& files);

// Reads the faces of the files found in the folders with the monochrome library. Faces without
// a UTF-8 family name or a Windows font header, or with a charset other than 0 and 255, are
// skipped, and so is a strike that repeats a pixel height and resolution within its family.
std::vector<BitmapFamily> scan_bitmap_fonts(FT_Library monochrome,
                                            const std::vector<std::filesystem::path>& folders);

// True when the file name's extension is fon or fnt in any ASCII letter case.
bool is_bitmap_font_name(const std::string& name);

} // namespace quorath
