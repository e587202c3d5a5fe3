#include "platform/updater/bundle_swap.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

#include "platform/files/file_io.hpp"
#include "platform/updater/bundle_checks.hpp"
#include "platform/updater/bundle_manifest.hpp"
#include "platform/updater/tree_sync.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view top_folder_prefix = "quorath-client-";

// An exclusive lock on the bundle folder for the length of an install, so that a second client
// sharing the bundle neither installs at the same time nor takes the first one's folders for
// leftovers. A process that dies lets go of it.
class BundleLock {
 public:
  static std::expected<BundleLock, std::string> take(const fs::path& bundle) {
    const int fd = ::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected("Could not open the application folder: " + os_error_text(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        return std::unexpected(std::string("Another update of this client is being installed"));
      return std::unexpected("Could not lock the application folder: " + os_error_text(error));
    }
    return BundleLock(fd);
  }
  BundleLock(BundleLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  BundleLock& operator=(BundleLock&&) = delete;
  ~BundleLock() {
    if (m_fd >= 0) ::close(m_fd);
  }

 private:
  explicit BundleLock(int fd) : m_fd(fd) {}
  int m_fd;
};

std::expected<fs::path, std::string> make_sibling_folder(const fs::path& bundle, std::string_view purpose) {
  std::string pattern = (bundle.parent_path() / (update_folder_prefix(bundle, purpose) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    return std::unexpected(std::string(temporary_folder_text) + ": " + os_error_text(errno));
  return fs::path(pattern);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// With the lock held: every folder of the updater's own naming beside the bundle is a leftover.
void remove_leftovers(const fs::path& bundle) {
  const std::string prefixes[] = {update_folder_prefix(bundle, "update"),
                                  update_folder_prefix(bundle, "old")};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(bundle.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& prefix : prefixes) {
      std::error_code kind_error;
      if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_directory(kind_error) &&
          !entry.is_symlink(kind_error))
        remove_quietly(entry.path());
    }
  }
}

// The unpacked bundle: the archive's one top folder, or the unpack folder itself for an archive
// that holds the bundle's files at its root.
fs::path bundle_root_of(const fs::path& unpacked) {
  std::error_code error;
  fs::directory_iterator entries(unpacked, error);
  if (error || entries == fs::directory_iterator()) return unpacked;
  const fs::directory_entry first = *entries;
  if (entries.increment(error); error || entries != fs::directory_iterator()) return unpacked;
  const bool top_folder = first.is_directory(error) && !first.is_symlink(error) &&
                          first.path().filename().string().starts_with(top_folder_prefix);
  return top_folder ? first.path() : unpacked;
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

// Everything between a finished unpack and the swap: the new bundle is complete, holds the
// programs, and is on stable storage.
std::expected<void, std::string> check_and_sync(const fs::path& root,
                                                std::span<const std::string_view> programs) {
  for (std::string_view program_name : programs)
    if (auto found = check_program(root, program_name); !found) return found;
  if (auto alone = check_only_bundle_files(root); !alone)
    return std::unexpected("The update archive is not a complete bundle: " + alone.error());
  return sync_tree(root);
}

} // namespace

void remove_stale_update_folders(const fs::path& bundle) {
  if (bundle.empty() || !bundle.has_parent_path()) return;
  if (auto lock = BundleLock::take(bundle)) remove_leftovers(bundle);
}

std::expected<void, std::string> replace_bundle(std::span<const std::uint8_t> archive, const fs::path& bundle,
                                                std::span<const std::string_view> program_names,
                                                const ArchiveLimits& limits) {
  if (bundle.empty() || !bundle.has_parent_path())
    return std::unexpected(std::string("Failed to determine updater package extract path."));
  const fs::path parent = bundle.parent_path();
  if (auto replaceable = check_bundle_replaceable(bundle); !replaceable) return replaceable;
  auto lock = BundleLock::take(bundle);
  if (!lock) return std::unexpected(lock.error());
  remove_leftovers(bundle);
  auto size = measure_bundle_archive(archive);
  if (!size) return std::unexpected(size.error());
  if (auto room = check_free_space(parent, space_for_unpacking(size->bytes, size->entries)); !room)
    return room;

  auto fresh = make_sibling_folder(bundle, "update");
  if (!fresh) return std::unexpected(fresh.error());
  auto installed = unpack_bundle_archive(archive, *fresh, limits);
  const fs::path root = bundle_root_of(*fresh);
  if (installed) {
    // mkdtemp makes the folder private; the new bundle keeps the installed one's permissions.
    struct stat installed_info {};
    if (::stat(bundle.c_str(), &installed_info) == 0) ::chmod(root.c_str(), installed_info.st_mode & 07777);
    installed = check_and_sync(root, program_names);
  }
  if (installed) installed = sync_folder(*fresh);
  if (installed) installed = swap_in(root, bundle);
  // Once swapped the update is done; a failed sync of the parent only leaves the rename to the
  // system's own write-back.
  if (installed) std::ignore = sync_folder(parent);
  // After a swap `root` names the old bundle; after a failure it holds the partial unpack.
  remove_quietly(*fresh);
  return installed;
}

} // namespace quorath
