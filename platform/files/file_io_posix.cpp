#include "platform/files/file_io.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorath {

namespace {

// Closes the descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int get() const { return m_fd; }
  // Closes now, with the system's answer: some file systems report a failed write only here.
  IoResult<void> close() {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(os_error(errno));
    return {};
  }

 private:
  int m_fd;
};

bool holds_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

IoError nul_in_path() {
  return IoError{std::string(nul_in_path_text), false};
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  if (bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

IoError too_large(std::size_t max_bytes) {
  return IoError{"the file is larger than " + size_text(max_bytes), false};
}

IoResult<std::vector<std::uint8_t>> read_all(const std::filesystem::path& path, ReadLimits limits) {
  if (holds_nul(path)) return std::unexpected(nul_in_path());
  // A pipe would hold the open until a writer appears, and a device could answer forever.
  const int nonblocking = limits.regular_only ? O_NONBLOCK : 0;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | nonblocking));
  if (fd.get() < 0) return std::unexpected(os_error(errno));
  std::vector<std::uint8_t> data;
  struct stat info {};
  const bool known = ::fstat(fd.get(), &info) == 0;
  if (limits.regular_only) {
    if (!known) return std::unexpected(os_error(errno));
    if (S_ISDIR(info.st_mode)) return std::unexpected(os_error(EISDIR));
    if (!S_ISREG(info.st_mode)) return std::unexpected(IoError{std::string(not_regular_file_text), false});
  }
  if (known && info.st_size > 0) {
    if (static_cast<std::uintmax_t>(info.st_size) > limits.max_bytes)
      return std::unexpected(too_large(limits.max_bytes));
    data.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (static_cast<std::size_t>(n) > limits.max_bytes - data.size())
      return std::unexpected(too_large(limits.max_bytes));
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

IoResult<void> write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (n == 0) return std::unexpected(IoError{"failed to write whole buffer", false});
    written += static_cast<std::size_t>(n);
  }
  return {};
}

// Writes, syncs and closes: the bytes are on stable storage when this succeeds.
IoResult<void> write_synced(FileDescriptor& fd, std::string_view bytes) {
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  if (::fdatasync(fd.get()) != 0) return std::unexpected(os_error(errno));
  return fd.close();
}

// A rename is durable only once the folder that holds both names is on stable storage too.
IoResult<void> sync_folder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error(errno));
  // Some file systems cannot sync a folder and say so; there is nothing more to do on them.
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return std::unexpected(os_error(errno));
  return {};
}

IoResult<void> rename_and_sync(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error(errno));
  return sync_folder(to.parent_path());
}

// Errors for which a sibling cannot be made or filled although the file itself may still be
// rewritten: a folder without write permission, or a device too full for a second copy.
bool folder_refuses_sibling(int error) {
  return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// Writes the new contents over the old ones in place, after the space for them is reserved, so
// that a full device refuses the write before a single old byte is touched.
IoResult<void> rewrite_in_place(const std::filesystem::path& path, std::string_view bytes) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return std::unexpected(os_error(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(os_error(errno));
  if (!bytes.empty()) {
    if (const int error = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size())); error != 0) {
      // A reservation that failed part-way may have lengthened the file; the old bytes are as
      // they were.
      (void)::ftruncate(fd.get(), info.st_size);
      return std::unexpected(os_error(error));
    }
  }
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return std::unexpected(os_error(errno));
  if (::fdatasync(fd.get()) != 0) return std::unexpected(os_error(errno));
  return fd.close();
}

// The file a link points to, so that replacing it keeps the link; the path itself otherwise.
std::filesystem::path resolved_target(const std::filesystem::path& path) {
  if (!is_symbolic_link(path)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

} // namespace

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the message, which may or may not live in the buffer.
  const char* message = ::strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

IoError os_error(int error_number) {
  return IoError{os_error_text(error_number), error_number == ENOENT, error_number};
}

IoResult<void> create_folders(const std::filesystem::path& path) {
  if (holds_nul(path)) return std::unexpected(nul_in_path());
  // Parents are made only when the folder itself cannot be made for want of one, so the error
  // reported is the operating system's for the first folder that fails.
  if (path.empty()) return {};
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int error = errno;
  if (error == ENOENT && path.has_parent_path() && path.parent_path() != path) {
    if (auto parent = create_folders(path.parent_path()); !parent) return parent;
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    error = errno;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  return std::unexpected(os_error(error));
}

IoResult<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path, ReadLimits limits) {
  return read_all(path, limits);
}

IoResult<std::string> read_file_text(const std::filesystem::path& path, ReadLimits limits) {
  auto bytes = read_all(path, limits);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::string text(bytes->begin(), bytes->end());
  if (!is_valid_utf8(text)) return std::unexpected(IoError{std::string(invalid_utf8_text), false});
  return text;
}

IoResult<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          FileSync sync) {
  return write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sync);
}

IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes, FileSync sync) {
  if (holds_nul(path)) return std::unexpected(nul_in_path());
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(os_error(errno));
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  if (sync == FileSync::before_return && ::fdatasync(fd.get()) != 0) return std::unexpected(os_error(errno));
  return fd.close();
}

IoResult<void> replace_through_sibling(const std::filesystem::path& target,
                                       const std::filesystem::path& temporary, std::string_view bytes) {
  if (holds_nul(target) || holds_nul(temporary)) return std::unexpected(nul_in_path());
  // Created afresh and never through a link: whatever holds the name (a sibling left by a failed
  // write, or a link planted to redirect it) is removed once, and the name is taken again.
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    fd = ::open(temporary.c_str(), flags, 0666);
  if (fd < 0) return std::unexpected(os_error(errno));
  FileDescriptor file(fd);
  if (auto written = write_synced(file, bytes); !written) return written;
  return rename_and_sync(temporary, target);
}

IoResult<void> replace_file(const std::filesystem::path& chosen, std::string_view bytes) {
  if (holds_nul(chosen)) return std::unexpected(nul_in_path());
  const std::filesystem::path target = resolved_target(chosen);
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) return std::unexpected(os_error(errno));
    // Nothing to keep: the file is made here, and unmade if it cannot be written whole.
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return std::unexpected(os_error(errno));
    if (auto written = write_synced(fd, bytes); !written) {
      (void)::unlink(target.c_str());
      return written;
    }
    return sync_folder(target.parent_path());
  }
  // A device or a pipe is written to as it is; there is no file to keep.
  if (!S_ISREG(old.st_mode)) return write_file(target, bytes);

  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (folder_refuses_sibling(error)) return rewrite_in_place(target, bytes);
    return std::unexpected(os_error(error));
  }
  const std::filesystem::path sibling = pattern;
  FileDescriptor file(fd);
  (void)::fchown(fd, old.st_uid, old.st_gid); // allowed only where the owner may be given away
  IoResult<void> replaced;
  if (::fchmod(fd, old.st_mode & 07777) != 0) replaced = std::unexpected(os_error(errno));
  if (replaced) replaced = write_synced(file, bytes);
  if (replaced) {
    if (::rename(sibling.c_str(), target.c_str()) == 0) return sync_folder(target.parent_path());
    replaced = std::unexpected(os_error(errno));
  }
  // Closed before the fallback: an open sibling would go on holding the space it took.
  if (file.get() >= 0) (void)file.close();
  (void)::unlink(sibling.c_str());
  if (folder_refuses_sibling(replaced.error().error_number)) return rewrite_in_place(target, bytes);
  return replaced;
}

IoResult<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (holds_nul(from) || holds_nul(to)) return std::unexpected(nul_in_path());
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error(errno));
  return {};
}

IoResult<void> remove_file(const std::filesystem::path& path) {
  if (holds_nul(path)) return std::unexpected(nul_in_path());
  if (::unlink(path.c_str()) != 0) return std::unexpected(os_error(errno));
  return {};
}

IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& path) {
  if (holds_nul(path)) return std::unexpected(nul_in_path());
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno));
  return list_folder(fd);
}

IoResult<std::vector<std::string>> list_folder(int folder_fd) {
  DIR* folder = ::fdopendir(folder_fd);
  if (!folder) {
    const int error = errno;
    ::close(folder_fd);
    return std::unexpected(os_error(error));
  }
  std::vector<std::string> names;
  // readdir answers null both at the end and on an error; only errno tells them apart.
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (!entry) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(folder);
  if (error != 0) return std::unexpected(os_error(error));
  return names;
}

bool is_folder(const std::filesystem::path& path) {
  struct stat info {};
  return !holds_nul(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_symbolic_link(const std::filesystem::path& path) {
  struct stat info {};
  return !holds_nul(path) && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace quorath
