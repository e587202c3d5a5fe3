#pragma once
// The running application as a command parameter: managed state, windows by label, the
// application data folder and restart. Cheap to copy. A backend that gives its calls ids (the
// headless one) hands each call a copy that carries the call's id, so that what the call shows
// (a file dialog) can name it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/json_value.hpp"
#include "platform/bridge/managed_state.hpp"
#include "platform/bridge/shell_window.hpp"
#include "platform/bridge/window_shell.hpp"

namespace quorath {

class ApplicationHandle {
 public:
  ApplicationHandle(std::shared_ptr<WindowShell> shell, std::shared_ptr<ManagedState> state)
      : m_shell(std::move(shell)), m_state(std::move(state)) {}

  ManagedState& state() const { return *m_state; }
  WindowShell& shell() const { return *m_shell; }
  std::shared_ptr<WindowShell> shared_shell() const { return m_shell; }

  std::optional<ShellWindow> window(std::string_view label) const { return m_shell->find_window(label); }
  ShellResult<std::filesystem::path> app_data_dir() const { return m_shell->app_data_dir(); }
  ShellResult<void> restart() const { return m_shell->restart(); }

  // The id of the call this handle was handed to; null where the backend has no call ids.
  const JsonValue& call_id() const { return m_call_id; }
  ApplicationHandle for_call(JsonValue call_id) const {
    ApplicationHandle handle = *this;
    handle.m_call_id = std::move(call_id);
    return handle;
  }

 private:
  std::shared_ptr<WindowShell> m_shell;
  std::shared_ptr<ManagedState> m_state;
  JsonValue m_call_id;
};

} // namespace quorath
