#pragma once
// Where a new chat window goes: on the monitor that the requested rectangle overlaps most,
// pulled inside that monitor's work area.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/windows/chat_bounds.hpp"

namespace quorath {

// The part of a monitor that placement looks at: its work area in physical pixels and its
// scale factor (physical pixels per logical unit).
struct PlacementMonitor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale = 1.0;
};

struct PhysicalPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PhysicalPoint&, const PhysicalPoint&) = default;
};

// Rounds half away from zero and clamps to the signed 32-bit range; NaN gives 0.
[[nodiscard]] std::int32_t round_to_pixel(double value);

// The monitor that holds the calling window, asked only when no monitor overlaps the request;
// asking it can fail with the shell's error text.
using FallbackMonitor = std::function<std::expected<std::optional<PlacementMonitor>, std::string>()>;

// The physical top-left corner of the chat window. A tie in overlap goes to the later monitor;
// with no overlapping monitor and no fallback the rounded request is used unclamped. The only
// error is the fallback's.
[[nodiscard]] std::expected<PhysicalPoint, std::string> chat_window_position(const ChatBounds& bounds,
                                                 std::span<const PlacementMonitor> monitors,
                                                 const FallbackMonitor& fallback);

} // namespace quorath
