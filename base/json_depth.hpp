#pragma once
// How deep arrays and objects nest in a JSON text, found by one pass over its brackets outside
// strings; the text need not be valid JSON. Readers that recurse refuse a text nested past
// their limit before reading it.
#include <cstddef>
#include <optional>
#include <string_view>

namespace quorath {

// The offset of the first opening bracket that goes one level past `max_depth` (the outermost
// counting as one); none when the text stays within it.
std::optional<std::size_t> json_too_deep_at(std::string_view text, std::size_t max_depth);

} // namespace quorath
