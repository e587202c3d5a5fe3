#pragma once
// The window requests that the window commands and the start-up hand to the window shell.
#include <string>
#include <string_view>

#include "app/config/window_spec.hpp"
#include "app/windows/chat_bounds.hpp"
#include "platform/bridge/window_shell.hpp"

namespace quorath {

// The label of a window's chat window: the window's label followed by "-chat".
[[nodiscard]] std::string chat_label_of(std::string_view label);

// A window made from a configured definition, carrying every setting of it.
[[nodiscard]] NewWindowRequest window_request_from(const MainWindowSpec& spec);

// The hidden, frameless child window that shows "chat.html" for the window `parent_label`. Its
// inner size is the requested one, but never less than 220 x 80.
[[nodiscard]] NewWindowRequest chat_window_request(std::string_view parent_label, const ChatBounds& bounds);

} // namespace quorath
