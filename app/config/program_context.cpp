#include "app/config/program_context.hpp"

#include <cmath>

#include "app/config/semantic_version.hpp"

namespace quorath {
namespace {

constexpr std::string_view kPackageName = "quorath-client";

// Blends one colour over the pixel with the given coverage (0 to 1).
void paint(WindowIcon& icon, std::uint32_t x, std::uint32_t y, Rgba colour, double coverage) {
  if (coverage <= 0) return;
  auto* pixel = &icon.rgba[(y * WindowIcon::width + x) * 4];
  const double a = std::min(coverage, 1.0) * colour.alpha / 255.0;
  const auto mix = [a](std::uint8_t under, unsigned char over) {
    return static_cast<std::uint8_t>(std::lround(under * (1 - a) + over * a));
  };
  pixel[0] = mix(pixel[0], colour.red);
  pixel[1] = mix(pixel[1], colour.green);
  pixel[2] = mix(pixel[2], colour.blue);
  pixel[3] = static_cast<std::uint8_t>(std::lround(pixel[3] + (255 - pixel[3]) * a));
}

} // namespace

WindowIcon default_window_icon() {
  // A light "Q" on a dark rounded square, drawn with one sample per pixel centre and a
  // one-pixel soft edge.
  WindowIcon icon;
  const Rgba background{24, 28, 34, 255};
  const Rgba letter{122, 214, 160, 255};
  for (std::uint32_t y = 0; y < WindowIcon::height; ++y) {
    for (std::uint32_t x = 0; x < WindowIcon::width; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      // Rounded square: distance outside an inner square of half-size 10, radius 6.
      const double qx = std::max(std::abs(px - 16) - 10, 0.0);
      const double qy = std::max(std::abs(py - 16) - 10, 0.0);
      paint(icon, x, y, background, 16.5 - (std::hypot(qx, qy) + 10));
      // Ring of radius 8.5 and width 3, and the tail towards the lower right.
      const double ring = std::abs(std::hypot(px - 15.5, py - 15) - 8.5);
      paint(icon, x, y, letter, 2.0 - ring);
      const double along = ((px - 18) + (py - 18)) / std::sqrt(2.0);
      const double across = std::abs((px - 18) - (py - 18)) / std::sqrt(2.0);
      if (along > 0 && along < 9) paint(icon, x, y, letter, 2.0 - across);
    }
  }
  return icon;
}

std::expected<ProgramContext, std::string> build_program_context(AssetTable assets,
                                                                 std::span<const std::string_view> commands) {
  auto config = program_config();
  auto version = parse_semantic_version(config.version);
  if (!version) return std::unexpected("version " + config.version + ": " + version.error());
  const auto shell_hashes = assets.shell_script_hashes();
  config.content_policy.shell_script_hashes.assign(shell_hashes.begin(), shell_hashes.end());
  ProductInfo product{config.product_name, config.version, std::move(*version), std::string(kPackageName)};
  return ProgramContext{std::move(config), std::move(product), default_window_icon(), AccessPolicy(commands),
                        std::move(assets)};
}

} // namespace quorath
