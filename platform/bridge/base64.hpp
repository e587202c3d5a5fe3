#pragma once
// Standard base64 with padding: how raw-bytes payloads and answers cross the headless protocol.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorath {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// None when the text is not padded base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace quorath
