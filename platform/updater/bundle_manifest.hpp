#pragma once
// The list of a bundle's own files, written into the bundle when it is packaged. The updater
// replaces a folder only when that list accounts for everything in it: a client unpacked among
// the user's own files is never swapped away with them.
#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace quorath {

inline constexpr std::string_view bundle_manifest_name = "quorath-client.manifest";

// The manifest's paths, relative to the bundle, one per line; the manifest is not among them.
// Errors here are the reason a folder is not a bundle ("it has no quorath-client.manifest"),
// for the caller to say which folder.
[[nodiscard]] std::expected<std::set<std::string>, std::string> read_bundle_manifest(
    const std::filesystem::path& bundle);

// Succeeds when the folder has a manifest and holds nothing that the manifest does not list
// (folders on the way to listed files are the bundle's own too).
[[nodiscard]] std::expected<void, std::string> check_only_bundle_files(const std::filesystem::path& bundle);

} // namespace quorath
