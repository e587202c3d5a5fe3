#include "platform/files/app_data_folder.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace quorath {

namespace {

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Without $HOME, the password database still knows the user's home.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return entry->pw_dir;
  return {};
}

} // namespace

std::expected<std::filesystem::path, std::string> app_data_folder(std::string_view identifier) {
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home) {
    std::filesystem::path base(data_home);
    // Relative values are invalid by the XDG rules and ignored.
    if (base.is_absolute()) return base / identifier;
  }
  std::filesystem::path home = home_folder();
  if (home.empty()) return std::unexpected(std::string(unknown_path_text));
  return home / ".local" / "share" / identifier;
}

} // namespace quorath
