#include "core/ansi/sgr.hpp"

#include <array>

namespace quorath {

namespace {

constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0xC00000, 0x00C000, 0xC0C000, 0x0000C0, 0xC000C0, 0x00C0C0, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

} // namespace

std::uint32_t palette_colour(std::uint8_t index) {
  return palette[index & 0x0F];
}

std::vector<std::int32_t> parse_sgr_params(std::string_view params) {
  std::vector<std::int32_t> values;
  for_each_sgr_param(params, [&](std::int32_t value) { values.push_back(value); });
  return values;
}

} // namespace quorath
