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
#include "platform/bridge/window_shell.hpp"

namespace quorath {

// Rounds half away from zero and clamps to the signed 32-bit range; NaN gives 0.
[[nodiscard]] std::int32_t round_to_pixel(double value);

// The monitor that holds the calling window, asked only when no monitor overlaps the request;
// asking it can fail with the shell's error text.
using FallbackMonitor = std::function<ShellResult<std::optional<MonitorInfo>>()>;

// The physical top-left corner of the chat window. A tie in overlap goes to the later monitor;
// with no overlapping monitor and no fallback the rounded request is used unclamped. The only
// error is the fallback's.
[[nodiscard]] ShellResult<PhysicalPosition> chat_window_position(const ChatBounds& bounds,
                                                                 std::span<const MonitorInfo> monitors,
                                                                 const FallbackMonitor& fallback);

} // namespace quorath
