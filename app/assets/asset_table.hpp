#pragma once
// The page's files, compiled into the program as Brotli streams and decoded on every request.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorath {

struct EmbeddedAsset {
  std::string_view path;                // absolute: "/index.html", "/assets/..."
  std::string_view content_type;        // MIME type, e.g. "text/html"
  std::span<const std::uint8_t> stored; // one complete Brotli stream
};

// The script hashes ("'sha256-...'") that one HTML page adds to its "script-src".
struct PageScriptHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

enum class AssetError {
  NotFound, // no file under that path
  Corrupt,  // the stored stream does not decode
};

[[nodiscard]] std::string_view describe(AssetError error);

class AssetTable {
 public:
  // `files` must be sorted by path, byte-wise, without repeats (the generated table is).
  AssetTable(std::span<const EmbeddedAsset> files, std::span<const PageScriptHashes> pages,
             std::span<const std::string_view> shell_script_hashes);

  // The table generated from the page's build output.
  [[nodiscard]] static AssetTable embedded();

  // The file stored under exactly this path (case matters), or null.
  [[nodiscard]] const EmbeddedAsset* find(std::string_view path) const;
  // The file's bytes, decoded into a new buffer owned by the caller.
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, AssetError> get(std::string_view path) const;
  // Every stored file, in path order.
  [[nodiscard]] std::span<const EmbeddedAsset> list() const { return m_files; }
  // The hashes of the scripts that the shell itself puts into every page.
  [[nodiscard]] std::span<const std::string_view> shell_script_hashes() const {
    return m_shell_script_hashes;
  }
  // The shell's script hashes followed by the page's own; a path without a list adds none.
  [[nodiscard]] std::vector<std::string> script_hashes(std::string_view html_path) const;

 private:
  std::span<const EmbeddedAsset> m_files;
  std::span<const PageScriptHashes> m_pages;
  std::span<const std::string_view> m_shell_script_hashes;
};

} // namespace quorath
