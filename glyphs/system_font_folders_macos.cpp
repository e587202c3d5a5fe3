/*
 * Lists the macOS font folders in loading order: the two library folders, then every AssetsV2
 * entry named as a font asset, then the network folder, then the user's own folder when HOME is
 * valid UTF-8.
 */
#include <string_view>
#include <system_error>

#include "glyphs/system_font_database.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {

// The macOS font folders, with the downloadable system fonts under AssetsV2.
std::vector<std::filesystem::path> system_font_folders(const std::optional<std::string>& home) {
  std::vector<std::filesystem::path> folders{"/Library/Fonts", "/System/Library/Fonts"};
  std::error_code error;
  // Any error from opening or advancing the iterator ends the scan quietly; the asset folders
  // found so far stay in the list.
  for (std::filesystem::directory_iterator it("/System/Library/AssetsV2", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().native().starts_with("com_apple_MobileAsset_Font"))
      folders.push_back(it->path());
  }
  folders.emplace_back("/Network/Library/Fonts");
  if (home && is_valid_utf8(*home)) folders.push_back(std::filesystem::path(*home) / "Library/Fonts");
  return folders;
}

} // namespace quorath
