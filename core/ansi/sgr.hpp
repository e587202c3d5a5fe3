#pragma once
// Select Graphic Rendition: the parameters of ESC[...m and the 16-colour palette.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorath {

// The colour 0xRRGGBB of a palette index 0 to 15.
std::uint32_t palette_colour(std::uint8_t index);

// The palette entry nearest to a colour 0xRRGGBB: the style model has only the 16 colours, so
// 256-colour and truecolour text is shown in the one that looks most like it.
std::uint8_t nearest_palette_index(std::uint32_t rgb);
// A colour of the 256-colour set (38;5;n): 0 to 15 are the palette itself, 16 to 231 the 6x6x6
// cube, 232 to 255 the grey ramp; given as the nearest palette index.
std::uint8_t palette_index_of_256_colour(std::int32_t index);

// The numbers of a control sequence's parameter bytes (digits and semicolons). An empty list is
// one -1; a missing number before a semicolon is -1; numbers saturate at 2147483647; a trailing
// semicolon adds nothing.
std::vector<std::int32_t> parse_sgr_params(std::string_view params);

// Calls `use(value, sub)` with each parameter of parse_sgr_params in order, without building
// the list; `sub` is true for a subparameter, one that follows a colon (38:5:n).
template <typename Use>
void for_each_sgr_item(std::string_view params, Use&& use) {
  constexpr std::int32_t missing = -1;
  constexpr std::int64_t largest = 2147483647;
  if (params.empty()) {
    use(missing, false);
    return;
  }
  std::size_t pos = 0;
  bool sub = false;
  while (pos < params.size()) {
    if (params[pos] == ';' || params[pos] == ':') {
      use(missing, sub);
      sub = params[pos] == ':';
      ++pos;
      continue;
    }
    if (params[pos] < '0' || params[pos] > '9') {
      // The parser stores only digits, semicolons and colons; anything else given here is skipped.
      ++pos;
      continue;
    }
    std::int64_t value = 0;
    while (pos < params.size() && params[pos] >= '0' && params[pos] <= '9') {
      value = std::min(value * 10 + (params[pos] - '0'), largest);
      ++pos;
    }
    use(static_cast<std::int32_t>(value), sub);
    sub = false;
    // The separator that ends a number belongs to it; a colon makes the next a subparameter.
    if (pos < params.size() && (params[pos] == ';' || params[pos] == ':')) {
      sub = params[pos] == ':';
      ++pos;
    }
  }
}

// The parameters alone, subparameters counted as parameters of their own.
template <typename Use>
void for_each_sgr_param(std::string_view params, Use&& use) {
  for_each_sgr_item(params, [&](std::int32_t value, bool) { use(value); });
}

} // namespace quorath
