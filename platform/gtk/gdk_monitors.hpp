#pragma once
// Monitors as the window commands see them: GDK gives logical geometry and a scale factor;
// physical pixels are logical units times the scale factor. Event-loop thread only.
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "platform/bridge/window_shell.hpp"

namespace quorath {

[[nodiscard]] std::vector<MonitorInfo> list_monitors();
// The monitor that holds `window`; none while the window is not realized.
[[nodiscard]] std::optional<MonitorInfo> monitor_of_window(GtkWindow* window);
// The scale factor of the monitor containing the physical point, else of the primary monitor.
[[nodiscard]] double scale_at(PhysicalPosition point);
[[nodiscard]] MonitorInfo monitor_info(GdkMonitor* monitor, int index);

} // namespace quorath
