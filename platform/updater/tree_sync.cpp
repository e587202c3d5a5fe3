/*
 * Flushes written files and folders to stable storage with POSIX open, fsync and close, and turns
 * each failure into an error text that names the path. sync_tree walks the tree without following
 * links and syncs each regular file and folder it meets. It syncs the root last, so the root's own
 * entries are flushed after everything below them. sync_folder syncs the entries of one folder.
 */
#include "platform/updater/tree_sync.hpp"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "platform/files/file_io.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

std::expected<void, std::string> sync_path(const fs::path& path, int flags) {
  // O_NOFOLLOW makes a symlink in the last path component fail to open instead of syncing its
  // target; callers add O_DIRECTORY for folders.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags);
  if (fd < 0)
    return std::unexpected("Could not write the update: " + path.string() + ": " + os_error_text(errno));
  const bool synced = ::fsync(fd) == 0;
  // errno is saved before close, which may overwrite it, so a failed fsync reports its own error
  // and not close's.
  const int sync_error = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed)
    return std::unexpected("Could not write the update: " + path.string() + ": " +
                           os_error_text(synced ? errno : sync_error));
  return {};
}

} // namespace

std::expected<void, std::string> sync_folder(const fs::path& folder) {
  return sync_path(folder, O_DIRECTORY);
}

std::expected<void, std::string> sync_tree(const fs::path& root) {
  std::error_code error;
  fs::recursive_directory_iterator entries(root, fs::directory_options::none, error);
  // Errors from increment end the loop and are reported below, so a tree that cannot be fully read
  // is never reported as synced.
  for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
    // symlink_status does not follow links, so links and special files are neither regular nor
    // folders and are skipped.
    const fs::file_status status = entries->symlink_status(error);
    if (error) break;
    if (fs::is_regular_file(status)) {
      if (auto synced = sync_path(entries->path(), 0); !synced) return synced;
    } else if (fs::is_directory(status)) {
      if (auto synced = sync_folder(entries->path()); !synced) return synced;
    }
  }
  if (error) return std::unexpected("Could not write the update: " + root.string() + ": " + error.message());
  return sync_folder(root);
}

} // namespace quorath
