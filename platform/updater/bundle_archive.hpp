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

// `folder` must exist; it is the root of the bundle (the archive has no top folder).
[[nodiscard]] std::expected<void, std::string> unpack_bundle_archive(std::span<const std::uint8_t> archive,
                                                                     const std::filesystem::path& folder,
                                                                     const ArchiveLimits& limits = {});

} // namespace quorath
