/*
 * Maps colours onto the 16-entry palette. palette_colour reads an entry directly.
 * nearest_palette_index scans all 16 entries for the smallest weighted distance.
 * palette_index_of_256_colour turns a 256-colour code into RGB and passes it to that search.
 * parse_sgr_params gathers the values of for_each_sgr_param into a vector.
 */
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
  // Masking to the low four bits keeps any byte inside the table; for example, 19 reads entry 3.
  return palette[index & 0x0F];
}

std::uint8_t nearest_palette_index(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
  };
  std::uint8_t best = 0;
  // -1 means no entry has been scored yet, so entry 0 is always taken first. Only a strictly
  // smaller distance replaces the best, so on a tie the lower index wins.
  long best_distance = -1;
  for (std::uint8_t index = 0; index < palette.size(); ++index) {
    // Red-mean weighting: closer to how far apart two colours look than plain RGB distance.
    const int mean = (channel(rgb, 16) + channel(palette[index], 16)) / 2;
    const long dr = channel(rgb, 16) - channel(palette[index], 16);
    const long dg = channel(rgb, 8) - channel(palette[index], 8);
    const long db = channel(rgb, 0) - channel(palette[index], 0);
    // With mean 0, red is weighted 512/256 = 2 and blue 767/256, about 3; with mean 255 the
    // weights become about 3 and 2. Green always counts 4.
    const long distance = ((512 + mean) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean) * db * db >> 8);
    if (best_distance < 0 || distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

std::uint8_t palette_index_of_256_colour(std::int32_t index) {
  // A missing parameter (-1) or any other negative number is read as 0.
  if (index < 0) index = 0;
  if (index < 16) return static_cast<std::uint8_t>(index);
  if (index > 255) return nearest_palette_index(0xFFFFFF);
  if (index >= 232) {
    // The ramp runs from 8 at index 232 to 238 at index 255.
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return nearest_palette_index(grey << 16 | grey << 8 | grey);
  }
  constexpr std::array<std::uint32_t, 6> levels = {0, 95, 135, 175, 215, 255};
  // For example, 196 gives cube 180, split as 180/36 = 5, 180/6%6 = 0 and 180%6 = 0, so the colour
  // is 0xFF0000.
  const int cube = index - 16;
  return nearest_palette_index(levels[static_cast<std::size_t>(cube / 36)] << 16 |
                               levels[static_cast<std::size_t>(cube / 6 % 6)] << 8 |
                               levels[static_cast<std::size_t>(cube % 6)]);
}

std::vector<std::int32_t> parse_sgr_params(std::string_view params) {
  std::vector<std::int32_t> values;
  for_each_sgr_param(params, [&](std::int32_t value) { values.push_back(value); });
  return values;
}

} // namespace quorath
