#pragma once
// Select Graphic Rendition: the parameters of ESC[...m and the 16-colour palette.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorath {

// The colour 0xRRGGBB of a palette index 0 to 15.
std::uint32_t palette_colour(std::uint8_t index);

// The numbers of a control sequence's parameter bytes (digits and semicolons). An empty list is
// one -1; a missing number before a semicolon is -1; numbers saturate at 2147483647; a trailing
// semicolon adds nothing.
std::vector<std::int32_t> parse_sgr_params(std::string_view params);

} // namespace quorath
