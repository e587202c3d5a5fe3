#pragma once
// What must hold before an installed bundle may be replaced, checked before anything is
// downloaded so that a folder the update cannot replace costs no download: both the bundle and
// the folder it sits in are writable, the bundle holds the client alone, and the file system has
// room for the new bundle beside the old one.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorath {

inline constexpr std::string_view not_writable_text = "The application folder is not writable: ";

// `unpacked_bytes`, when known, is what the new bundle takes on disk.
[[nodiscard]] std::expected<void, std::string> check_bundle_replaceable(
    const std::filesystem::path& bundle, std::optional<std::uint64_t> unpacked_bytes = std::nullopt);

[[nodiscard]] std::expected<void, std::string> check_free_space(const std::filesystem::path& folder,
                                                                std::uint64_t needed_bytes);

// Room for `bytes` of file data in `entries` files and folders: each takes at least a block.
[[nodiscard]] std::uint64_t space_for_unpacking(std::uint64_t bytes, std::size_t entries);

// The names of the updater's own folders beside a bundle: ".<bundle>.update-XXXXXX" while a new
// bundle is unpacked, ".<bundle>.old-XXXXXX" while the old one is moved aside.
[[nodiscard]] std::string update_folder_prefix(const std::filesystem::path& bundle, std::string_view purpose);

} // namespace quorath
