#include "core/ansi/sgr.hpp"

#include <array>
#include <cstddef>
#include <limits>

namespace quorath {

namespace {

constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0xC00000, 0x00C000, 0xC0C000, 0x0000C0, 0xC000C0, 0x00C0C0, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr std::int32_t missing_parameter = -1;

} // namespace

std::uint32_t palette_colour(std::uint8_t index) { return palette[index & 0x0F]; }

std::vector<std::int32_t> parse_sgr_params(std::string_view params) {
  if (params.empty()) return {missing_parameter};
  std::vector<std::int32_t> values;
  std::size_t pos = 0;
  while (pos < params.size()) {
    if (params[pos] == ';') {
      values.push_back(missing_parameter);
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
      value = value * 10 + (params[pos] - '0');
      if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
      ++pos;
    }
    values.push_back(static_cast<std::int32_t>(value));
    // The semicolon that ends a number belongs to it.
    if (pos < params.size() && params[pos] == ';') ++pos;
  }
  return values;
}

} // namespace quorath
