#pragma once
// What the entry function registers before the shell starts: managed state, the setup hook run
// once after start, the window-event hook and the command dispatcher. Both backends (desktop
// and headless) run from one of these.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/command_call.hpp"
#include "platform/bridge/managed_state.hpp"
#include "platform/bridge/shell_window.hpp"

namespace quorath {

enum class WindowEvent { CloseRequested, Destroyed, Focused, Unfocused, Moved, Resized };

using SetupHook = std::function<std::expected<void, std::string>(ApplicationHandle&)>;
using WindowEventHook = std::function<void(const ShellWindow&, WindowEvent)>;
// The command dispatcher: true when a command took the call, false when no command matches (the
// backend then answers with its not-found text).
using CommandHandler = std::function<bool(CommandCall)>;

struct ApplicationBuilder {
  std::shared_ptr<ManagedState> state{std::make_shared<ManagedState>()};
  SetupHook setup;
  WindowEventHook window_event;
  CommandHandler command_handler;

  template <typename T>
  ApplicationBuilder& manage(T value) {
    state->manage<T>(std::move(value));
    return *this;
  }
};

// The bridge's answer for a name that matches no command.
std::string command_not_found_text(std::string_view name);

} // namespace quorath
