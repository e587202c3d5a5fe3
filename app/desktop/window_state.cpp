/*
 * Saves and restores the geometry of tracked windows in a JSON file in the application data
 * folder. The plugin loads that file once, on the first event for a tracked window, and keeps
 * every entry in m_windows. It updates an entry on each change and at exit. It writes the whole
 * map back when a tracked window is destroyed and again at exit. When a window is restored, its
 * saved position is checked against the current monitors before the window is moved. Bad entries
 * in the file are skipped without failing the rest of the file.
 */
#include "app/desktop/window_state.hpp"

#include <cstdio>
#include <limits>

#include "base/json_value.hpp"
#include "base/json_writer.hpp"
#include "platform/files/file_io.hpp"

namespace quorath {
namespace {

// The range is half-open on the right and bottom. With a monitor at x 0 and width 1920, x 1919 is
// on it and x 1920 is not. The sums are done in 64 bits, so position plus size cannot overflow.
bool on_monitor(std::int64_t x, std::int64_t y, const MonitorInfo& monitor) {
  return x >= monitor.position.x && x < std::int64_t{monitor.position.x} + monitor.width &&
         y >= monitor.position.y && y < std::int64_t{monitor.position.y} + monitor.height;
}

// The value is read as 64-bit and range-checked against T. A negative width or an x beyond int32
// therefore drops the whole entry rather than wrapping around.
template <typename T>
std::optional<T> read_integer(const JsonValue& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<std::int64_t>();
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(value);
}

} // namespace

bool track_main_window_only(std::string_view label) {
  return label == "main";
}

// The corners are computed in 64 bits, and right and bottom lie one past the last pixel. For
// example, a window at x 0 and width 1920 on a monitor 1920 wide has its right corners just off
// that monitor, but its left corners still match. An empty monitor list gives false.
bool has_corner_on_a_monitor(const WindowGeometry& geometry, std::span<const MonitorInfo> monitors) {
  const std::int64_t left = geometry.position.x;
  const std::int64_t top = geometry.position.y;
  const std::int64_t right = left + geometry.width;
  const std::int64_t bottom = top + geometry.height;
  for (const MonitorInfo& monitor : monitors) {
    if (on_monitor(left, top, monitor) || on_monitor(right, top, monitor) ||
        on_monitor(left, bottom, monitor) || on_monitor(right, bottom, monitor))
      return true;
  }
  return false;
}

std::map<std::string, WindowGeometry> parse_window_state(std::string_view text) {
  std::map<std::string, WindowGeometry> windows;
  // Parsing without exceptions yields a discarded value for malformed text. That value is not an
  // object, so the result is an empty map.
  JsonValue document = JsonValue::parse(text, nullptr, false);
  if (!document.is_object()) return windows;
  for (const auto& [label, entry] : document.items()) {
    if (!entry.is_object()) continue;
    auto x = read_integer<std::int32_t>(entry, "x");
    auto y = read_integer<std::int32_t>(entry, "y");
    auto width = read_integer<std::uint32_t>(entry, "width");
    auto height = read_integer<std::uint32_t>(entry, "height");
    auto maximized = entry.find("maximized");
    // All four numbers and a boolean maximized are required. If any one is missing or out of
    // range, the entry is skipped.
    if (!x || !y || !width || !height || maximized == entry.end() || !maximized->is_boolean()) continue;
    windows[label] = WindowGeometry{{*x, *y}, *width, *height, maximized->get<bool>()};
  }
  return windows;
}

std::string write_window_state(const std::map<std::string, WindowGeometry>& windows) {
  JsonValue document = JsonValue::object();
  for (const auto& [label, geometry] : windows) {
    document[label] = {{"x", geometry.position.x},
                       {"y", geometry.position.y},
                       {"width", geometry.width},
                       {"height", geometry.height},
                       {"maximized", geometry.maximized}};
  }
  // The map keeps its keys in order, so the written entries are sorted by label.
  return write_pretty_json(document);
}

WindowStatePlugin::WindowStatePlugin(FolderSource folder, Filter filter)
    : m_folder(std::move(folder)), m_filter(filter) {}

void WindowStatePlugin::load() {
  // The load runs at most once, even when reading fails, so a missing or unreadable file is not
  // tried again. m_loaded also tells save that a tracked window has been seen.
  if (std::exchange(m_loaded, true)) return;
  auto folder = m_folder();
  if (!folder) return;
  auto bytes = read_file_bytes(*folder / window_state_file_name);
  if (!bytes) return;
  // If the file cannot be read, the map stays empty. Otherwise its bytes are viewed as characters
  // in place for parsing.
  m_windows =
      parse_window_state(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void WindowStatePlugin::window_created(PluginWindow& window, std::span<const MonitorInfo> monitors) {
  if (!m_filter(window.label())) return;
  load();
  auto saved = m_windows.find(window.label());
  if (saved == m_windows.end()) return;
  const WindowGeometry geometry = saved->second;
  // A position that would put the window where no monitor is any more is dropped; the size
  // and the maximized state still apply.
  if (has_corner_on_a_monitor(geometry, monitors)) window.move_to(geometry.position);
  // A zero width or height from the file is not applied. Position and maximized are handled on
  // their own.
  if (geometry.width > 0 && geometry.height > 0) window.resize_to(geometry.width, geometry.height);
  if (geometry.maximized) window.maximize();
}

void WindowStatePlugin::remember(PluginWindow& window) {
  if (!m_filter(window.label())) return;
  load();
  const WindowGeometry now = window.geometry();
  // try_emplace stores the current geometry for a new label. For a known label it leaves the old
  // entry in place for the branch below.
  auto [entry, inserted] = m_windows.try_emplace(window.label(), now);
  // While maximized the window keeps the size and place it had before, so that it comes back
  // there when it is restored after a restart.
  if (!inserted && now.maximized)
    entry->second.maximized = true;
  else
    entry->second = now;
}

void WindowStatePlugin::window_changed(PluginWindow& window) {
  remember(window);
}

void WindowStatePlugin::window_destroyed(const std::string& label) {
  // Only a tracked window's destruction saves. Its entry holds what the last window_changed
  // recorded.
  if (m_filter(label)) save();
}

void WindowStatePlugin::exiting(std::span<PluginWindow* const> windows) {
  // Every window still open is recorded before the single save.
  for (PluginWindow* window : windows) remember(*window);
  save();
}

void WindowStatePlugin::save() {
  if (!m_loaded) return; // no tracked window was ever seen: nothing to keep
  auto folder = m_folder();
  if (!folder) return;
  // A failed save costs only the restored geometry at the next start; it is reported and
  // the program carries on. The file is replaced only once the whole new text is written.
  const std::filesystem::path target = *folder / window_state_file_name;
  // The partial file sits beside the target, so the rename stays within one folder.
  const std::filesystem::path partial = *folder / (std::string(window_state_file_name) + ".partial");
  IoResult<void> saved = create_folders(*folder);
  // Each step runs only if the one before it succeeded, and saved keeps the first error.
  if (saved) saved = write_file(partial, write_window_state(m_windows), FileSync::before_return);
  if (saved) saved = rename_over(partial, target);
  if (!saved) {
    std::fprintf(stderr, "quorath-client: cannot save the window state in %s: %s\n", folder->c_str(),
                 saved.error().text.c_str());
    (void)remove_file(partial);
  }
}

} // namespace quorath
