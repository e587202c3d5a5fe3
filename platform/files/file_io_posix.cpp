#include "platform/files/file_io.hpp"

#include <cerrno>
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

IoResult<std::vector<std::uint8_t>> read_all(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error(errno));
  std::vector<std::uint8_t> data;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) data.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

} // namespace

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the message, which may or may not live in the buffer.
  const char* message = ::strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

IoError os_error(int error_number) {
  return IoError{os_error_text(error_number), error_number == ENOENT};
}

IoResult<void> create_folders(const std::filesystem::path& path) {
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

IoResult<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
  return read_all(path);
}

IoResult<std::string> read_file_text(const std::filesystem::path& path) {
  auto bytes = read_all(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::string text(bytes->begin(), bytes->end());
  if (!is_valid_utf8(text)) return std::unexpected(IoError{std::string(invalid_utf8_text), false});
  return text;
}

IoResult<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          FileSync sync) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(os_error(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (n == 0) return std::unexpected(IoError{"failed to write whole buffer", false});
    written += static_cast<std::size_t>(n);
  }
  if (sync == FileSync::before_return && ::fdatasync(fd.get()) != 0) return std::unexpected(os_error(errno));
  return fd.close();
}

IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes, FileSync sync) {
  return write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), sync);
}

IoResult<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error(errno));
  return {};
}

IoResult<void> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(os_error(errno));
  return {};
}

IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& path) {
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return std::unexpected(os_error(errno));
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(folder);
  return names;
}

bool is_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace quorath
