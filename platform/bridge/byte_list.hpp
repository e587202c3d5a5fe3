#pragma once
// Bytes as they cross the page bridge: a JSON array of numbers from 0 to 255, one per byte, in
// order. Command arguments and answers that hold bytes, a call's raw payload and a raw answer all
// take this form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json_value.hpp"

namespace quorath {

// Appends the compact array ("[82,73,0,255]", "[]" for none).
void append_byte_list(std::string& out, std::span<const std::uint8_t> bytes);

// None unless `value` is an array of whole numbers from 0 to 255.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_byte_list(const JsonValue& value);

} // namespace quorath
