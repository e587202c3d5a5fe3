#pragma once
// The per-user application data folder of an application identifier. Nothing is created here:
// every writer creates the folders it needs.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorath {

inline constexpr std::string_view unknown_path_text = "unknown path";

// Linux: $XDG_DATA_HOME/<identifier> when that variable holds an absolute path, otherwise
// ~/.local/share/<identifier>; "unknown path" when no home folder can be found.
std::expected<std::filesystem::path, std::string> app_data_folder(std::string_view identifier);

} // namespace quorath
