/*
 * Checks that a bundle folder can be replaced and that its file system has room, before an update
 * touches it. check_bundle_replaceable runs its checks in order (the bundle is writable, its
 * parent is writable, the manifest accounts for every entry, then free space in the parent) and
 * stops at the first failure, returning that check's text. space_for_unpacking turns an archive's
 * byte and entry counts into the room asked of check_free_space.
 */
#include "platform/updater/bundle_checks.hpp"

#include <cerrno>
#include <cstdio>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files/file_io.hpp"
#include "platform/updater/bundle_manifest.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Each file or folder is counted as taking at least this much, whatever its size.
constexpr std::uint64_t block_bytes = 4096;
// Room kept free beyond the bundle itself, for the file system's own records.
constexpr std::uint64_t spare_bytes = 1u << 20;

std::string megabytes(std::uint64_t bytes) {
  char text[32];
  // Decimal megabytes: 1,500,000 bytes prints as "1.5 MB".
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::expected<void, std::string> check_writable(const fs::path& folder) {
  // access judges by the process's real user and group ids; errno is read before anything else can
  // change it.
  if (::access(folder.c_str(), W_OK) != 0)
    return std::unexpected(std::string(not_writable_text) + folder.string() + " (" + os_error_text(errno) +
                           ")");
  return {};
}

} // namespace

std::uint64_t space_for_unpacking(std::uint64_t bytes, std::size_t entries) {
  // Example: 10,000,000 bytes in 100 entries asks 10,000,000 + 101 × 4096 + 1,048,576 = 11,462,272
  // bytes, so one block more than the entries is counted.
  return bytes + (static_cast<std::uint64_t>(entries) + 1) * block_bytes + spare_bytes;
}

std::expected<void, std::string> check_free_space(const fs::path& folder, std::uint64_t needed_bytes) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0)
    return std::unexpected("Could not tell the free space in " + folder.string() + ": " +
                           os_error_text(errno));
  // f_bavail counts only the blocks free to unprivileged processes, in units of f_frsize.
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  if (free_bytes < needed_bytes)
    return std::unexpected("Not enough free space for the update in " + folder.string() + ": it needs " +
                           megabytes(needed_bytes) + " and " + megabytes(free_bytes) + " are free");
  return {};
}

std::expected<void, std::string> check_bundle_replaceable(const fs::path& bundle,
                                                          std::optional<std::uint64_t> unpacked_bytes) {
  // The bundle is named before its parent: it is the folder the user knows as the client's.
  if (auto writable = check_writable(bundle); !writable) return writable;
  // The parent must be writable too, since the new bundle is made and renamed there.
  if (auto writable = check_writable(bundle.parent_path()); !writable) return writable;
  if (auto alone = check_only_bundle_files(bundle); !alone)
    return std::unexpected("The update replaces only a folder that holds the client alone, and " +
                           bundle.string() + " is not one: " + alone.error());
  // With no entry count only one block and the spare room are added. The new bundle is unpacked
  // beside the old one, so the parent's file system is the one measured.
  if (unpacked_bytes) return check_free_space(bundle.parent_path(), space_for_unpacking(*unpacked_bytes, 0));
  return {};
}

std::string update_folder_prefix(const fs::path& bundle, std::string_view purpose) {
  // For bundle "/opt/client" and purpose "update" this gives ".client.update-".
  return "." + bundle.filename().string() + "." + std::string(purpose) + "-";
}

} // namespace quorath
