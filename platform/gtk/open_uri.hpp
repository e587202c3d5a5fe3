#pragma once
// Hands an address to the desktop's default handler for its scheme (browser, mail program).
#include <string_view>

#include "platform/bridge/window_shell.hpp"

namespace quorath {

[[nodiscard]] ShellResult<void> open_with_default_handler(std::string_view uri);

} // namespace quorath
