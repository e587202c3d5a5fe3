#pragma once
// The shell's handle of one window: its label and the shell that owns it. It stays valid after
// the window is gone; operations on a vanished window answer the shell's error.
#include <memory>
#include <string>
#include <utility>

#include "platform/bridge/window_shell.hpp"

namespace quorath {

class ShellWindow {
 public:
  ShellWindow(std::shared_ptr<WindowShell> shell, std::string label)
      : m_shell(std::move(shell)), m_label(std::move(label)) {}

  const std::string& label() const { return m_label; }
  WindowShell& shell() const { return *m_shell; }

  ShellResult<void> reload() const { return m_shell->reload(m_label); }
  ShellResult<void> destroy() const { return m_shell->destroy(m_label); }
  ShellResult<void> set_position(PhysicalPosition position) const {
    return m_shell->set_position(m_label, position);
  }
  ShellResult<void> show() const { return m_shell->show(m_label); }
  ShellResult<void> focus() const { return m_shell->focus(m_label); }
  ShellResult<bool> is_always_on_top() const { return m_shell->is_always_on_top(m_label); }
  ShellResult<void> set_always_on_top(bool on_top) const {
    return m_shell->set_always_on_top(m_label, on_top);
  }
  ShellResult<std::vector<MonitorInfo>> monitors() const { return m_shell->monitors(); }
  ShellResult<std::optional<MonitorInfo>> current_monitor() const { return m_shell->monitor_of(m_label); }

 private:
  std::shared_ptr<WindowShell> m_shell;
  std::string m_label;
};

} // namespace quorath
