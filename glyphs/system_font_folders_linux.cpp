#include "glyphs/system_font_database.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {

// The XDG font folders; the user's own ones only when HOME is a UTF-8 path.
std::vector<std::filesystem::path> system_font_folders(const std::optional<std::string>& home) {
  std::vector<std::filesystem::path> folders{"/usr/share/fonts", "/usr/local/share/fonts"};
  if (home && is_valid_utf8(*home)) {
    folders.push_back(std::filesystem::path(*home) / ".local/share/fonts");
    folders.push_back(std::filesystem::path(*home) / ".fonts");
  }
  return folders;
}

} // namespace quorath
