#pragma once
// Replaces an installed application bundle (a folder) with the one in an update archive, so
// that a failure at any step leaves the installed bundle whole: the archive is unpacked into a
// new folder beside the bundle, checked to be a complete bundle holding the bundle's programs,
// put on stable storage, and then swapped in with renames; the old bundle is removed last.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "platform/updater/bundle_archive.hpp"

namespace quorath {

inline constexpr std::string_view temporary_folder_text = "failed to create temporary directory";

// `bundle` is the folder that holds the running program; each of `program_names` must be a
// regular executable file at the root of the unpacked bundle. The archive holds the bundle as
// its one top folder ("quorath-client-<version>/"), or its files at its root.
[[nodiscard]] std::expected<void, std::string> replace_bundle(std::span<const std::uint8_t> archive,
                                                              const std::filesystem::path& bundle,
                                                              std::span<const std::string_view> program_names,
                                                              const ArchiveLimits& limits = {});

[[nodiscard]] inline std::expected<void, std::string> replace_bundle(std::span<const std::uint8_t> archive,
                                                                     const std::filesystem::path& bundle,
                                                                     std::string_view program_name,
                                                                     const ArchiveLimits& limits = {}) {
  return replace_bundle(archive, bundle, std::span(&program_name, 1), limits);
}

// Removes what an interrupted install left beside the bundle (its half-unpacked folders), unless
// an install is under way right now.
void remove_stale_update_folders(const std::filesystem::path& bundle);

} // namespace quorath
