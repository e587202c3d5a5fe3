#pragma once

#include <cstdint>
#include <optional>

namespace quorath {

// The byte of the IBM PC character set (OEM code page 437) that shows a code point: code points
// below 128 are their own byte; none when the set has no such character.
std::optional<std::uint8_t> code_page_437_encode(char32_t cp);

} // namespace quorath
