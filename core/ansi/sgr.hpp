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

// The numbers of a control sequence's parameter bytes (digits and semicolons). An empty list is
// one -1; a missing number before a semicolon is -1; numbers saturate at 2147483647; a trailing
// semicolon adds nothing.
std::vector<std::int32_t> parse_sgr_params(std::string_view params);

// Calls `use` with each parameter of parse_sgr_params in order, without building the list.
template <typename Use>
void for_each_sgr_param(std::string_view params, Use&& use) {
  constexpr std::int32_t missing = -1;
  constexpr std::int64_t largest = 2147483647;
  if (params.empty()) {
    use(missing);
    return;
  }
  std::size_t pos = 0;
  while (pos < params.size()) {
    if (params[pos] == ';') {
      use(missing);
      ++pos;
      continue;
    }
    if (params[pos] < '0' || params[pos] > '9') {
      // The parser stores only digits and semicolons; anything else given here is skipped.
      ++pos;
      continue;
    }
    std::int64_t value = 0;
    while (pos < params.size() && params[pos] >= '0' && params[pos] <= '9') {
      value = std::min(value * 10 + (params[pos] - '0'), largest);
      ++pos;
    }
    use(static_cast<std::int32_t>(value));
    // The semicolon that ends a number belongs to it.
    if (pos < params.size() && params[pos] == ';') ++pos;
  }
}

} // namespace quorath
