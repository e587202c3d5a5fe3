/*
 * Places the chat window in physical pixels. The requested bounds pick the monitor whose work area
 * they overlap most, or else a fallback monitor. The position is then clamped so the window fits
 * inside that work area. Sizes are logical and are scaled by each monitor's own factor.
 */
#include "app/windows/chat_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorath {
namespace {

// Pixel arithmetic wraps around like the platform's 32-bit integers instead of overflowing.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  // Going through unsigned makes overflow wrap around instead of being undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int64_t overlap_length(std::int32_t start_a, std::int32_t end_a, std::int32_t start_b,
                            std::int32_t end_b) {
  // A negative result means no overlap and is floored at 0. The int64 return keeps the product of
  // two lengths from overflowing.
  std::int32_t length = wrap_sub(std::min(end_a, end_b), std::max(start_a, start_b));
  return std::max<std::int64_t>(0, length);
}

} // namespace

std::int32_t round_to_pixel(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::round(value);
  // Out-of-range values clamp to the int32 bounds. std::round sends halves away from zero, so 2.5
  // gives 3 and -2.5 gives -3.
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

ShellResult<PhysicalPosition> chat_window_position(const ChatBounds& bounds,
                                                   std::span<const MonitorInfo> monitors,
                                                   const FallbackMonitor& fallback) {
  const std::int32_t xi = round_to_pixel(bounds.x);
  const std::int32_t yi = round_to_pixel(bounds.y);

  std::optional<MonitorInfo> chosen;
  std::int64_t best_overlap = 0;
  for (const MonitorInfo& monitor : monitors) {
    const WorkArea& area = monitor.work_area;
    const std::int32_t wpx = round_to_pixel(bounds.width * monitor.scale_factor);
    const std::int32_t hpx = round_to_pixel(bounds.height * monitor.scale_factor);
    const std::int32_t right = wrap_add(area.x, static_cast<std::int32_t>(area.width));
    const std::int32_t bottom = wrap_add(area.y, static_cast<std::int32_t>(area.height));
    const std::int64_t overlap = overlap_length(area.x, right, xi, wrap_add(xi, wpx)) *
                                 overlap_length(area.y, bottom, yi, wrap_add(yi, hpx));
    // With ">=" a later monitor wins a tie. Zero overlap never chooses a monitor, so a window
    // wholly off every monitor goes to the fallback.
    if (overlap > 0 && overlap >= best_overlap) {
      best_overlap = overlap;
      chosen = monitor;
    }
  }
  if (!chosen && fallback) {
    auto held = fallback();
    if (!held) return std::unexpected(held.error());
    chosen = *held;
  }
  // With no overlapping monitor and no fallback, the rounded request is used as it is.
  if (!chosen) return PhysicalPosition{xi, yi};

  const WorkArea& area = chosen->work_area;
  const double scale = chosen->scale_factor;
  const std::int32_t right = wrap_add(area.x, static_cast<std::int32_t>(area.width));
  const std::int32_t bottom = wrap_add(area.y, static_cast<std::int32_t>(area.height));
  // For example, a work area at x 0 with width 1920 and scale 1.5, plus a width of 400, gives 600
  // pixels, so x 1500 becomes min(1320, 1500) = 1320. A window wider than the area is settled by
  // max, which puts its left edge on area.x.
  const std::int32_t x =
      std::max(area.x, std::min(wrap_sub(right, round_to_pixel(bounds.width * scale)), xi));
  const std::int32_t y =
      std::max(area.y, std::min(wrap_sub(bottom, round_to_pixel(bounds.height * scale)), yi));
  return PhysicalPosition{x, y};
}

} // namespace quorath
