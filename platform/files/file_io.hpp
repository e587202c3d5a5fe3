#pragma once
// Files and folders with the error texts the page sees: for an operating-system error the
// system's message followed by " (os error N)"; for a text read of bytes that are not UTF-8,
// "stream did not contain valid UTF-8".
#include <cstdint>
#include <expected>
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
};

template <typename T>
using IoResult = std::expected<T, IoError>;

inline constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";

// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);
IoError os_error(int error_number);

// Creates the folder and all missing parents (mode 0777 before the umask); an existing folder
// is no error.
IoResult<void> create_folders(const std::filesystem::path& path);
IoResult<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);
// The whole file as UTF-8 text.
IoResult<std::string> read_file_text(const std::filesystem::path& path);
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
// Moves `from` over `to` in one step, replacing `to` if it exists.
IoResult<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);
IoResult<void> remove_file(const std::filesystem::path& path);
// The names of a folder's entries as the file system holds them (bytes, not always UTF-8),
// without "." and ".."; an entry that cannot be read ends the listing early.
IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& path);
// True when the path, with symbolic links followed, is a folder; false when it cannot be read.
bool is_folder(const std::filesystem::path& path);

} // namespace quorath
