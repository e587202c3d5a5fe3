/*
 * Checks round_to_pixel and chat_window_position, which turns requested chat bounds into the
 * physical top-left corner of the window. Placement picks the monitor whose work area overlaps the
 * request most and scales the requested size by that monitor's scale factor. It then clamps the
 * corner so the window stays inside the work area. When nothing overlaps, it asks a
 * FallbackMonitor callback for the window's own monitor, and it leaves the rounded request
 * unclamped when none is known.
 */
#include "app/windows/chat_placement.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace quorath {
namespace {

// Only the work area and the scale factor are set; the other MonitorInfo fields keep their
// defaults.
MonitorInfo monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, double scale) {
  MonitorInfo info;
  info.work_area = {x, y, width, height};
  info.scale_factor = scale;
  return info;
}

// Halves round away from zero. NaN gives 0, and values outside the 32-bit range, infinity
// included, saturate at its ends.
TEST(ChatPlacementTest, RoundsHalvesAwayFromZeroAndClamps) {
  EXPECT_EQ(round_to_pixel(10.5), 11);
  EXPECT_EQ(round_to_pixel(-10.5), -11);
  EXPECT_EQ(round_to_pixel(2.4999), 2);
  EXPECT_EQ(round_to_pixel(-0.4), 0);
  EXPECT_EQ(round_to_pixel(std::nan("")), 0);
  EXPECT_EQ(round_to_pixel(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_to_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(round_to_pixel(std::numeric_limits<double>::infinity()),
            std::numeric_limits<std::int32_t>::max());
}

// `fallback` is what the FallbackMonitor callback answers for this case.
struct PlacementCase {
  const char* name;
  ChatBounds bounds;
  std::vector<MonitorInfo> monitors;
  std::optional<MonitorInfo> fallback;
  PhysicalPosition expected;
};

TEST(ChatPlacementTest, PicksTheMonitorAndClampsIntoItsWorkArea) {
  const MonitorInfo laptop = monitor(0, 25, 1920, 1055, 1.0);
  const MonitorInfo retina = monitor(0, 25, 1920, 1055, 2.0);
  const MonitorInfo right = monitor(1920, 0, 1280, 1024, 1.0);
  // The laptop work area spans x 0 to 1920 and y 25 to 1080, so a 300 x 200 window can start at
  // most at 1620, 880. On the retina monitor the size doubles to 600 x 400, giving 1320, 680. For
  // 1800 to 2100, the right monitor overlaps by 180 against the laptop's 120, so x is pushed up to
  // 1920. For 1700 to 2000, the laptop overlaps by 220, so it wins. On the right monitor, the
  // limit is 3200 - 300 = 2900 and 1024 - 200 = 824.
  const PlacementCase cases[] = {
      {"inside the work area", {100, 50, 300, 200}, {laptop}, std::nullopt, {100, 50}},
      {"pulled back from the bottom right", {1800, 900, 300, 200}, {laptop}, std::nullopt, {1620, 880}},
      {"width scaled by the monitor", {1800, 900, 300, 200}, {retina}, std::nullopt, {1320, 680}},
      {"pushed below the menu bar", {-50, 0, 300, 200}, {laptop}, std::nullopt, {0, 25}},
      {"wider than the work area", {10, 30, 5000, 200}, {laptop}, std::nullopt, {0, 30}},
      {"rounded request", {10.5, 30.5, 100, 20}, {laptop}, std::nullopt, {11, 31}},
      {"larger overlap wins", {1800, 100, 300, 200}, {laptop, right}, std::nullopt, {1920, 100}},
      {"tie goes to the later monitor", {1820, 100, 200, 200}, {laptop, right}, std::nullopt, {1920, 100}},
      {"first monitor when the later overlaps less",
       {1700, 100, 300, 200},
       {laptop, right},
       std::nullopt,
       {1620, 100}},
      {"off every monitor: the window's monitor clamps",
       {5000, 5000, 300, 200},
       {laptop, right},
       right,
       {2900, 824}},
      {"off every monitor and none known: unclamped",
       {-10.5, 5000, 300, 200},
       {laptop},
       std::nullopt,
       {-11, 5000}},
      {"no monitors at all", {7, 8, 300, 200}, {}, std::nullopt, {7, 8}},
      {"touching an edge is no overlap", {1920, 100, 100, 100}, {laptop}, std::nullopt, {1920, 100}},
  };
  for (const PlacementCase& c : cases) {
    // The callback captures the case by reference and simply answers its fallback.
    FallbackMonitor fallback = [&]() -> ShellResult<std::optional<MonitorInfo>> { return c.fallback; };
    auto point = chat_window_position(c.bounds, c.monitors, fallback);
    ASSERT_TRUE(point.has_value()) << c.name;
    EXPECT_EQ(*point, c.expected) << c.name << ": got " << point->x << "," << point->y;
  }
}

// The callback counts its calls. It must not be asked while a monitor overlaps, and its error must
// come back unchanged when it is asked.
TEST(ChatPlacementTest, FallbackIsAskedOnlyWithoutOverlapAndItsErrorIsKept) {
  const MonitorInfo laptop = monitor(0, 25, 1920, 1055, 1.0);
  int asked = 0;
  FallbackMonitor failing = [&]() -> ShellResult<std::optional<MonitorInfo>> {
    ++asked;
    return std::unexpected(std::string("window not found"));
  };
  auto placed = chat_window_position({100, 100, 300, 200}, std::vector{laptop}, failing);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(asked, 0);

  auto off = chat_window_position({-9000, -9000, 300, 200}, std::vector{laptop}, failing);
  ASSERT_FALSE(off.has_value());
  EXPECT_EQ(off.error(), "window not found");
  EXPECT_EQ(asked, 1);
}

TEST(ChatPlacementTest, HugeCoordinatesWrapInsteadOfOverflowing) {
  // The rounded request sits at the top of the 32-bit range, so its far edge wraps around;
  // the wrapped overlap is positive and the window is pulled onto the work area.
  const MonitorInfo laptop = monitor(0, 25, 1920, 1055, 1.0);
  // No fallback is passed, which only works because the wrapped overlap is found first.
  auto point = chat_window_position({1e12, 1e12, 300, 200}, std::vector{laptop}, nullptr);
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(*point, (PhysicalPosition{1620, 880}));
}

} // namespace
} // namespace quorath
