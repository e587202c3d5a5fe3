/*
 * Turns GDK monitors into MonitorInfo records in physical pixels. monitor_info multiplies every
 * logical rectangle by the monitor's integer scale factor. list_monitors and monitor_of_window
 * pass it each monitor with its index in the display's list. scale_at searches that list for the
 * monitor under a physical point.
 */
#include "platform/gtk/gdk_monitors.hpp"

#include <string>

namespace quorath {

MonitorInfo monitor_info(GdkMonitor* monitor, int index) {
  MonitorInfo info;
  const char* model = gdk_monitor_get_model(monitor);
  // A monitor with no model, or an empty one, is named by its index, so the second such monitor is
  // "monitor-1".
  info.name = model && *model ? model : "monitor-" + std::to_string(index);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  info.scale_factor = scale;
  GdkRectangle bounds;
  gdk_monitor_get_geometry(monitor, &bounds);
  // Example: a 1920x1080 monitor at logical (1920, 0) with scale 2 becomes 3840x2160 at (3840, 0).
  info.position = {bounds.x * scale, bounds.y * scale};
  info.width = static_cast<std::uint32_t>(bounds.width * scale);
  info.height = static_cast<std::uint32_t>(bounds.height * scale);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  info.work_area = {work.x * scale, work.y * scale, static_cast<std::uint32_t>(work.width * scale),
                    static_cast<std::uint32_t>(work.height * scale)};
  return info;
}

std::vector<MonitorInfo> list_monitors() {
  std::vector<MonitorInfo> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i))
      monitors.push_back(monitor_info(monitor, i));
  }
  return monitors;
}

std::optional<MonitorInfo> monitor_of_window(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (!display || !gdk_window) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk_window);
  if (!monitor) return std::nullopt;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return monitor_info(monitor, i);
  }
  // The index only names the monitor; one the display's list does not hold is named as index 0.
  return monitor_info(monitor, 0);
}

double scale_at(PhysicalPosition point) {
  double fallback = 1.0;
  for (const MonitorInfo& monitor : list_monitors()) {
    // The edges are computed in 64 bits so that position plus size cannot overflow.
    const std::int64_t right = std::int64_t{monitor.position.x} + monitor.width;
    const std::int64_t bottom = std::int64_t{monitor.position.y} + monitor.height;
    if (point.x >= monitor.position.x && point.x < right && point.y >= monitor.position.y && point.y < bottom)
      return monitor.scale_factor;
    // A point on no monitor gets the first scale factor other than 1.0 among the monitors checked,
    // else 1.0.
    if (fallback == 1.0) fallback = monitor.scale_factor;
  }
  return fallback;
}

} // namespace quorath
