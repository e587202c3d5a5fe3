#pragma once
// Keeps the size, position and maximized state of the windows it tracks (only "main") in
// ".window-state.json" in the application data folder: restored when the window is created,
// saved when it goes and when the application ends.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gtk/shell_plugin.hpp"

namespace quorath {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

// True only for the label "main", byte for byte.
[[nodiscard]] bool track_main_window_only(std::string_view label);

// Whether a corner of the rectangle lies on one of the monitors (their full area).
[[nodiscard]] bool has_corner_on_a_monitor(const WindowGeometry& geometry,
                                           std::span<const MonitorInfo> monitors);

// The file's contents: one entry per label. Unreadable or malformed entries are skipped.
[[nodiscard]] std::map<std::string, WindowGeometry> parse_window_state(std::string_view text);
[[nodiscard]] std::string write_window_state(const std::map<std::string, WindowGeometry>& windows);

class WindowStatePlugin final : public ShellPlugin {
 public:
  using FolderSource = std::function<std::optional<std::filesystem::path>()>;
  using Filter = bool (*)(std::string_view);

  WindowStatePlugin(FolderSource folder, Filter filter);

  void window_created(PluginWindow& window, std::span<const MonitorInfo> monitors) override;
  void window_changed(PluginWindow& window) override;
  void window_destroyed(const std::string& label) override;
  void exiting(std::span<PluginWindow* const> windows) override;

 private:
  void load();
  void remember(PluginWindow& window);
  void save();

  FolderSource m_folder;
  Filter m_filter;
  bool m_loaded{false};
  // The last known geometry of every tracked window, including those saved earlier and not
  // open now, so that saving one window keeps the others' entries.
  std::map<std::string, WindowGeometry> m_windows;
};

} // namespace quorath
