#pragma once
// The answer of `list_import`: the chosen file's name and its bytes, written by hand so that a
// large list does not pass through a JSON value of one number per byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorath {

// ["<name>",[b0,b1,...]] in the compact layout; a name that is not UTF-8 gets U+FFFD.
std::string list_file_contents(std::string_view name, std::span<const std::uint8_t> bytes);

} // namespace quorath
