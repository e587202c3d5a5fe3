#pragma once

// The three page commands of the glyph service. Each pulls the GlyphService state (parameter
// "glyphs") and its arguments, posts one request to the glyph thread and awaits its reply
// without holding a runtime worker; the JSON is written here, off the glyph thread.

#include <asio/awaitable.hpp>

#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

// The family list; [] when the glyph thread has ended or drops the request.
asio::awaitable<CommandAnswer> font_families_command(const CommandCall& call);
// The cell metrics of the `spec` argument.
asio::awaitable<CommandAnswer> font_metrics_command(const CommandCall& call);
// One glyph bitmap per code point of the `chars` argument, drawn with the `spec` font.
asio::awaitable<CommandAnswer> rasterize_command(const CommandCall& call);

inline constexpr const char* closed_queue_text = "sending on a closed channel";
inline constexpr const char* closed_reply_text = "channel closed";

} // namespace quorath
