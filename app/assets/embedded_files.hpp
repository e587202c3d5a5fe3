#pragma once
// The files generated into the program from the page's build output (see asset_pack_main.cpp).
#include <span>

#include "app/assets/asset_table.hpp"

namespace quorath::generated {

// Sorted by path, byte-wise.
[[nodiscard]] std::span<const EmbeddedAsset> asset_files();
// One entry per HTML page, each with its own script hashes.
[[nodiscard]] std::span<const PageScriptHashes> asset_pages();

} // namespace quorath::generated
