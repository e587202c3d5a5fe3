/*
 * HeadlessShell answers the window shell's calls for a process that has no windows. Only
 * find_window succeeds, and only for "main" until mark_main_destroyed is called. Every other
 * window or monitor call returns an error text, built by headless_window_error for those that take
 * a label. app_data_dir and restart delegate to platform helpers.
 */
#include "app/headless/headless_shell.hpp"

#include "platform/files/app_data_folder.hpp"
#include "platform/process/program_invocation.hpp"

namespace quorath {

// For example, operation "move" and label "main" give "headless mode has no windows: cannot move
// window `main`".
std::string headless_window_error(std::string_view operation, std::string_view label) {
  return "headless mode has no windows: cannot " + std::string(operation) + " window `" + std::string(label) +
         "`";
}

std::optional<ShellWindow> HeadlessShell::find_window(std::string_view label) {
  // Any other label, and "main" once the input has ended, is not found. The returned window holds
  // a shared pointer to this shell, so the shell must already be owned by a std::shared_ptr.
  if (label != headless_window_label || m_main_destroyed) return std::nullopt;
  return ShellWindow(shared_from_this(), std::string(label));
}

ShellResult<ShellWindow> HeadlessShell::create_window(const NewWindowRequest& request) {
  // Every label is refused, "main" included.
  return std::unexpected(headless_window_error("create", request.label));
}

ShellResult<void> HeadlessShell::reload(std::string_view label) {
  return std::unexpected(headless_window_error("reload", label));
}

ShellResult<void> HeadlessShell::destroy(std::string_view label) {
  return std::unexpected(headless_window_error("destroy", label));
}

ShellResult<void> HeadlessShell::set_position(std::string_view label, PhysicalPosition) {
  return std::unexpected(headless_window_error("move", label));
}

ShellResult<void> HeadlessShell::show(std::string_view label) {
  return std::unexpected(headless_window_error("show", label));
}

ShellResult<void> HeadlessShell::focus(std::string_view label) {
  return std::unexpected(headless_window_error("focus", label));
}

ShellResult<bool> HeadlessShell::is_always_on_top(std::string_view label) {
  // Queries fail the same way as changes, so a caller cannot tell a query's answer from a missing
  // window.
  return std::unexpected(headless_window_error("query always-on-top of", label));
}

ShellResult<void> HeadlessShell::set_always_on_top(std::string_view label, bool) {
  return std::unexpected(headless_window_error("set always-on-top of", label));
}

ShellResult<std::vector<MonitorInfo>> HeadlessShell::monitors() {
  // This call has no label, so it uses its own text instead of headless_window_error.
  return std::unexpected(std::string("headless mode has no monitors"));
}

ShellResult<std::optional<MonitorInfo>> HeadlessShell::monitor_of(std::string_view label) {
  return std::unexpected(headless_window_error("find the monitor of", label));
}

ShellResult<std::filesystem::path> HeadlessShell::app_data_dir() {
  // The folder is derived from the identifier given at construction.
  return app_data_folder(m_identifier);
}

ShellResult<void> HeadlessShell::restart() {
  // Gives back exactly what exec_remembered_program returns.
  return exec_remembered_program();
}

} // namespace quorath
