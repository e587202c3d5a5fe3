#include "platform/updater/bundle_swap.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_io.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> make_sibling_folder(const fs::path& bundle, std::string_view purpose) {
  std::string pattern =
      (bundle.parent_path() / ("." + bundle.filename().string() + "." + std::string(purpose) + "-XXXXXX"))
          .string();
  if (!::mkdtemp(pattern.data()))
    return std::unexpected(std::string(temporary_folder_text) + ": " + os_error_text(errno));
  return fs::path(pattern);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::expected<void, std::string> check_program(const fs::path& folder, std::string_view program_name) {
  struct stat info {};
  const fs::path program = folder / program_name;
  if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0)
    return std::unexpected("The update archive holds no program `" + std::string(program_name) +
                           "` at its root");
  return {};
}

// Swaps the two folders in one step where the file system can; else moves the installed bundle
// aside and the new one in, moving the old one back if the second rename fails.
std::expected<void, std::string> swap_in(const fs::path& fresh, const fs::path& bundle) {
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS)
    return std::unexpected("Could not move the new bundle into place: " + os_error_text(errno));
  auto aside = make_sibling_folder(bundle, "old");
  if (!aside) return std::unexpected(aside.error());
  if (::rename(bundle.c_str(), aside->c_str()) != 0) {
    const int error = errno;
    remove_quietly(*aside);
    return std::unexpected("Could not move the installed bundle aside: " + os_error_text(error));
  }
  if (::rename(fresh.c_str(), bundle.c_str()) != 0) {
    const int error = errno;
    ::rename(aside->c_str(), bundle.c_str());
    return std::unexpected("Could not move the new bundle into place: " + os_error_text(error));
  }
  remove_quietly(*aside);
  return {};
}

} // namespace

std::expected<void, std::string> replace_bundle(std::span<const std::uint8_t> archive, const fs::path& bundle,
                                                std::span<const std::string_view> program_names,
                                                const ArchiveLimits& limits) {
  if (bundle.empty() || !bundle.has_parent_path())
    return std::unexpected(std::string("Failed to determine updater package extract path."));
  const fs::path parent = bundle.parent_path();
  if (::access(parent.c_str(), W_OK) != 0 || ::access(bundle.c_str(), W_OK) != 0)
    return std::unexpected("The application folder is not writable: " + parent.string() + " (" +
                           os_error_text(errno) + ")");
  auto fresh = make_sibling_folder(bundle, "update");
  if (!fresh) return std::unexpected(fresh.error());
  // mkdtemp makes the folder private; the new bundle keeps the installed one's permissions.
  struct stat installed_info {};
  if (::stat(bundle.c_str(), &installed_info) == 0) ::chmod(fresh->c_str(), installed_info.st_mode & 07777);
  auto installed = unpack_bundle_archive(archive, *fresh, limits);
  for (std::string_view program_name : program_names)
    if (installed) installed = check_program(*fresh, program_name);
  if (installed) installed = swap_in(*fresh, bundle);
  // After a swap `fresh` names the old bundle; after a failure it holds the partial unpack.
  remove_quietly(*fresh);
  return installed;
}

} // namespace quorath
