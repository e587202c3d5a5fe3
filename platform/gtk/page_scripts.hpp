#pragma once
// Scripts the shell puts into every page before the page's own scripts run.
#include <string>
#include <string_view>

namespace quorath {

// The name of the script message handler that carries page calls to native code.
inline constexpr std::string_view page_message_handler = "quorath";

// Where the page's build puts the bridge script among the program's files.
inline constexpr std::string_view page_bridge_asset = "/assets/native_bridge.js";

// `window.quorath`: invoke, invokeBytes, channel, shell and the window's label. `built` is the
// bridge script as the page's build wrote it; it reads the label from LABEL, which this wrapping
// defines. Native code delivers channel messages by calling `window.quorath.__deliver`.
[[nodiscard]] std::string page_bridge_script(std::string_view built, std::string_view window_label);

} // namespace quorath
