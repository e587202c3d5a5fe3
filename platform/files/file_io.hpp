#pragma once
// Files and folders with the error texts the page sees: for an operating-system error the
// system's message followed by " (os error N)"; for a text read of bytes that are not UTF-8,
// "stream did not contain valid UTF-8".
#include <cstdint>
#include <expected>
#include <limits>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"

namespace quorath {

struct IoError {
  std::string text;
  bool not_found{false}; // the error is of the not-found kind
  int error_number{0};   // the system's, for an error of the operating system
};

template <typename T>
using IoResult = std::expected<T, IoError>;

inline constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";
// The system would read such a name only up to the NUL: "x.wav" after a NUL names another file.
inline constexpr std::string_view nul_in_path_text = "file name contained an unexpected NUL byte";
inline constexpr std::string_view not_regular_file_text = "not a regular file";

// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);
IoError os_error(int error_number);

// Creates the folder and all missing parents (mode 0777 before the umask); an existing folder
// is no error.
IoResult<void> create_folders(const std::filesystem::path& path);

// What a read accepts of a file that the user named, who may name a pipe or a device as well.
struct ReadLimits {
  // Larger files are refused, before anything is read: "the file is larger than 16 MiB".
  std::size_t max_bytes{std::numeric_limits<std::size_t>::max()};
  // Opened without waiting for a writer (a pipe) or a device, then refused unless it is a regular
  // file ("not a regular file"; a folder gives the system's is-a-directory error).
  bool regular_only{false};
};

IoResult<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                    ReadLimits limits = {});
// The whole file as UTF-8 text.
IoResult<std::string> read_file_text(const std::filesystem::path& path, ReadLimits limits = {});
// Whether a write waits until the bytes are on stable storage. A file about to be renamed over
// the one it replaces is synced first: otherwise a crash soon after the rename can leave the
// target empty, losing both its old and its new contents.
enum class FileSync { none, before_return };

// Creates or truncates the file (mode 0666 before the umask) and writes all the bytes; an error
// that the system reports only when the file is closed is an error of the write too.
IoResult<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          FileSync sync = FileSync::none);
IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes,
                          FileSync sync = FileSync::none);
// Replaces `target` through `temporary`, a sibling of the program's own naming: writes the bytes
// to a file created afresh under that name (never through a link planted there; a stale file or
// link of that name is removed first), syncs it, renames it over the target and syncs the folder,
// so that the target has either its old contents or the new ones, even after a crash. A failure
// before the rename leaves the temporary behind and the target as it was.
IoResult<void> replace_through_sibling(const std::filesystem::path& target,
                                       const std::filesystem::path& temporary, std::string_view bytes);
// Replaces a file that the user chose, which keeps its old contents byte for byte whenever the
// write fails and leaves no temporary file behind. An existing file is replaced through a hidden
// sibling that takes its mode (and, where allowed, its owner), then renamed over it; a link is
// replaced at the file it points to. Where the folder cannot take a sibling (no room, no
// permission) the file is written in place, but only once the space for the new contents is
// reserved. A new file is created exclusively and removed again if its write fails.
IoResult<void> replace_file(const std::filesystem::path& target, std::string_view bytes);
// Moves `from` over `to` in one step, replacing `to` if it exists.
IoResult<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);
IoResult<void> remove_file(const std::filesystem::path& path);
// The names of a folder's entries as the file system holds them (bytes, not always UTF-8),
// without "." and ".."; a listing that the system breaks off is an error, not a shorter list.
IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& path);
// The same for a folder already open; the descriptor is taken over and closed.
IoResult<std::vector<std::string>> list_folder(int folder_fd);
// True when the path, with symbolic links followed, is a folder; false when it cannot be read.
bool is_folder(const std::filesystem::path& path);
// True when the path itself is a symbolic link.
bool is_symbolic_link(const std::filesystem::path& path);

} // namespace quorath
