#include "app/assets/asset_table.hpp"

#include <algorithm>

#include "app/assets/brotli_codec.hpp"
#include "app/assets/embedded_files.hpp"

namespace quorath {

std::string_view describe(AssetError error) {
  switch (error) {
    case AssetError::NotFound:
      return "no such asset";
    case AssetError::Corrupt:
      return "stored asset does not decode";
  }
  return "unknown asset error";
}

AssetTable::AssetTable(std::span<const EmbeddedAsset> files, std::span<const PageScriptHashes> pages,
                       std::span<const std::string_view> shell_script_hashes)
    : m_files(files), m_pages(pages), m_shell_script_hashes(shell_script_hashes) {}

// The shell's page bridge and its other helpers go into pages as user scripts, which the page's
// content-security policy does not govern; so no script of the shell needs a hash.
constexpr std::span<const std::string_view> kShellScriptHashes{};

AssetTable AssetTable::embedded() {
  return AssetTable(generated::asset_files(), generated::asset_pages(), kShellScriptHashes);
}

const EmbeddedAsset* AssetTable::find(std::string_view path) const {
  const auto it = std::ranges::lower_bound(m_files, path, {}, &EmbeddedAsset::path);
  // The found key is compared with the asked path, so an absent path never gets a neighbour.
  if (it == m_files.end() || it->path != path) return nullptr;
  return &*it;
}

std::expected<std::vector<std::uint8_t>, AssetError> AssetTable::get(std::string_view path) const {
  const auto* asset = find(path);
  if (!asset) return std::unexpected(AssetError::NotFound);
  auto decoded = brotli_decompress(asset->stored);
  if (!decoded) return std::unexpected(AssetError::Corrupt);
  return std::move(*decoded);
}

std::vector<std::string> AssetTable::script_hashes(std::string_view html_path) const {
  std::vector<std::string> hashes(m_shell_script_hashes.begin(), m_shell_script_hashes.end());
  for (const auto& page : m_pages)
    if (page.page == html_path) hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  return hashes;
}

} // namespace quorath
