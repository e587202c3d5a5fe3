#pragma once
// Unpacks a gzip-compressed tar archive of an application bundle into a folder, refusing (never
// skipping) every entry that could reach outside it or is not an ordinary file: an absolute path,
// a `..` component, a symbolic or hard link that leaves the folder, a device, fifo or socket, an
// entry or a total larger than the limits. On any refusal or error the folder may hold part of
// the archive; the caller removes it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace quorath {

struct ArchiveLimits {
  std::uint64_t max_entry_bytes{512ull << 20};
  std::uint64_t max_total_bytes{1ull << 30};
  std::size_t max_entries{100'000};
};

// What the archive takes once unpacked, from its entries' headers.
struct ArchiveSize {
  std::uint64_t bytes{0};
  std::size_t entries{0};
};
[[nodiscard]] std::expected<ArchiveSize, std::string> measure_bundle_archive(
    std::span<const std::uint8_t> archive);

// `folder` must exist; the archive's entries are unpacked into it as they are named (a release
// archive holds one top folder, the bundle).
[[nodiscard]] std::expected<void, std::string> unpack_bundle_archive(std::span<const std::uint8_t> archive,
                                                                     const std::filesystem::path& folder,
                                                                     const ArchiveLimits& limits = {});

} // namespace quorath
