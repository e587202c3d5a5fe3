#pragma once
// The page's window commands: a chat window per main window, and further main windows.
#include <string>
#include <vector>

#include "app/config/window_spec.hpp"
#include "app/windows/chat_bounds.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/shell_window.hpp"

namespace quorath {

// The configured window definitions, registered as managed state at start so that
// `new_window` can copy the first one.
struct WindowDefinitions {
  std::vector<MainWindowSpec> windows;
};

inline constexpr const char* no_window_config_text = "no window config";

// Creates the caller's chat window hidden, places it, then shows it; when it exists already,
// only reloads its page.
[[nodiscard]] ShellResult<void> open_chat_window(const ApplicationHandle& app, const ShellWindow& caller,
                                                 const ChatBounds& bounds);

// Destroys the caller's chat window, if there is one, without waiting for it to go.
[[nodiscard]] ShellResult<void> close_chat_window(const ApplicationHandle& app, const ShellWindow& caller);

// Opens "window-<n>" from the first configured definition, `width` wide (at least its minimum).
[[nodiscard]] ShellResult<void> new_window(const ApplicationHandle& app, double width);

// Keeps `window` above all others.
[[nodiscard]] ShellResult<void> make_always_on_top(const ShellWindow& window);

// The next value of the process-wide window counter (1 first); used up even when the window
// then cannot be made.
[[nodiscard]] std::uint32_t next_window_number();

} // namespace quorath
