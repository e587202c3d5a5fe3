#pragma once
// The window shell of headless mode: one page, "main", that speaks through standard input and
// output instead of a web view. It has no real windows, so every window operation answers a
// clear shell error; the application data folder is the real one.
#include <atomic>
#include <string>

#include "platform/bridge/shell_window.hpp"
#include "platform/bridge/window_shell.hpp"

namespace quorath {

inline constexpr std::string_view headless_window_label = "main";

class HeadlessShell final : public WindowShell {
 public:
  explicit HeadlessShell(std::string identifier) : m_identifier(std::move(identifier)) {}

  // After the end of input the main window counts as destroyed.
  void mark_main_destroyed() { m_main_destroyed = true; }

  std::optional<ShellWindow> find_window(std::string_view label) override;
  ShellResult<ShellWindow> create_window(const NewWindowRequest& request) override;
  ShellResult<void> reload(std::string_view label) override;
  ShellResult<void> destroy(std::string_view label) override;
  ShellResult<void> set_position(std::string_view label, PhysicalPosition position) override;
  ShellResult<void> show(std::string_view label) override;
  ShellResult<void> focus(std::string_view label) override;
  ShellResult<bool> is_always_on_top(std::string_view label) override;
  ShellResult<void> set_always_on_top(std::string_view label, bool on_top) override;
  ShellResult<std::vector<MonitorInfo>> monitors() override;
  ShellResult<std::optional<MonitorInfo>> monitor_of(std::string_view label) override;
  ShellResult<std::filesystem::path> app_data_dir() override;
  ShellResult<void> restart() override;

 private:
  std::string m_identifier;
  std::atomic<bool> m_main_destroyed{false};
};

// "headless mode has no windows: cannot <operation> window `<label>`".
std::string headless_window_error(std::string_view operation, std::string_view label);

} // namespace quorath
