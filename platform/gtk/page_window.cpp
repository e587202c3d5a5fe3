/*
 * Converts between GTK's logical window coordinates and physical pixels using a monitor's scale
 * factor.
 */
#include "platform/gtk/page_window.hpp"

#include <algorithm>
#include <cmath>

#include "platform/gtk/gdk_monitors.hpp"

namespace quorath {

PageWindow::~PageWindow() {
  if (window) g_signal_handlers_disconnect_by_data(window.get(), this);
  if (view) g_signal_handlers_disconnect_by_data(view.get(), this);
  if (content) g_signal_handlers_disconnect_by_data(content.get(), this);
}

double PageWindow::scale_factor() const {
  // With no monitor known for the window, the scale is looked up at the window's logical position
  // instead.
  if (auto monitor = monitor_of_window(window.get())) return monitor->scale_factor;
  int x = 0;
  int y = 0;
  gtk_window_get_position(window.get(), &x, &y);
  return scale_at({x, y});
}

WindowGeometry PageWindow::geometry() const {
  const double scale = scale_factor();
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(window.get(), &x, &y);
  gtk_window_get_size(window.get(), &width, &height);
  WindowGeometry geometry;
  // Logical to physical: a window at x 100 on a scale-2 monitor reports x 200.
  geometry.position = {static_cast<std::int32_t>(std::lround(x * scale)),
                       static_cast<std::int32_t>(std::lround(y * scale))};
  // Clamped at zero before the unsigned cast.
  geometry.width = static_cast<std::uint32_t>(std::max(0L, std::lround(width * scale)));
  geometry.height = static_cast<std::uint32_t>(std::max(0L, std::lround(height * scale)));
  geometry.maximized = gtk_window_is_maximized(window.get()) != FALSE;
  return geometry;
}

void PageWindow::move_to(PhysicalPosition position) {
  // The scale is taken at the target position, not from the window's current monitor, so a move
  // onto another monitor uses that monitor's factor: x 3000 at scale 2 becomes logical 1500.
  const double scale = scale_at(position);
  gtk_window_move(window.get(), static_cast<int>(std::lround(position.x / scale)),
                  static_cast<int>(std::lround(position.y / scale)));
}

void PageWindow::resize_to(std::uint32_t width, std::uint32_t height) {
  const double scale = scale_factor();
  // Each side is at least one logical pixel, so a requested width of 0 still resizes to 1.
  gtk_window_resize(window.get(), std::max(1, static_cast<int>(std::lround(width / scale))),
                    std::max(1, static_cast<int>(std::lround(height / scale))));
}

void PageWindow::maximize() {
  gtk_window_maximize(window.get());
}

} // namespace quorath
