#pragma once
// The release description the update endpoint serves (docs/updates.md):
//   {"version":"0.1.13","notes":"...","pub_date":"...",
//    "platforms":{"linux-x86_64":{"url":"https://...","signature":"<base64 of a .minisig>",
//                                 "unpacked_size":9123456}}}
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/config/program_config.hpp"

namespace quorath {

inline constexpr std::string_view update_platform = "linux-x86_64";
inline constexpr std::string_view invalid_release_text =
    "Could not fetch a valid release JSON from the remote";

struct ReleaseDownload {
  std::string url;
  std::string signature;
  std::optional<std::uint64_t> unpacked_bytes; // "unpacked_size": absent or null when not told
};

struct ReleaseDescription {
  std::string version_text;
  SemanticVersion version;
  std::optional<std::string> notes;        // absent or null: none
  std::optional<std::string> pub_date;     // absent or null: none
  std::optional<ReleaseDownload> download; // none when the release has no build for this platform
};

// invalid_release_text for anything that is not such a description.
[[nodiscard]] std::expected<ReleaseDescription, std::string> read_release_description(
    std::string_view json_text);

} // namespace quorath
