#pragma once
// Puts a freshly written folder tree on stable storage: every file and folder is synced, so
// that an error the system reports only at write-back (a full disk) is seen before the tree is
// used, and a crash after the tree is moved into place cannot leave empty or zeroed files.
#include <expected>
#include <filesystem>
#include <string>

namespace quorath {

[[nodiscard]] std::expected<void, std::string> sync_tree(const std::filesystem::path& root);
// The folder's own entries (a rename into it, say) on stable storage.
[[nodiscard]] std::expected<void, std::string> sync_folder(const std::filesystem::path& folder);

} // namespace quorath
