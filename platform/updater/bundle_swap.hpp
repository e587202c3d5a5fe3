#pragma once
// Replaces an installed application bundle (a folder) with the one in an update archive, so
// that a failure at any step leaves the installed bundle whole: the archive is unpacked into a
// new folder beside the bundle, checked to hold the bundle's program, and then swapped in with
// renames; the old bundle is removed last.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "platform/updater/bundle_archive.hpp"

namespace quorath {

inline constexpr std::string_view temporary_folder_text = "failed to create temporary directory";

// `bundle` is the folder that holds the running program; each of `program_names` must be a
// regular executable file at the root of the unpacked archive.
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

} // namespace quorath
